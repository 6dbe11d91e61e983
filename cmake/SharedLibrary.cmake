# Without this, CMake adds the C++ runtime to a C link of C++ objects. With it, a use of that runtime fails to link.
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")

# vesk_add_shared_library(<target> NAME <stem> EXPORTS <file>)
#
# Adds <stem>-8.1.dll or lib<stem>-8.1.so. It exports the names listed in <file> and nothing else, needs no runtime but
# C's, and looks for other libraries beside itself.
function(vesk_add_shared_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;EXPORTS" "")
  set(name ${arg_NAME}-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} LINKER_LANGUAGE C INSTALL_RPATH "$ORIGIN" BUILD_RPATH_USE_ORIGIN ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # Linking with fast-math would add start-up code that changes the caller's floating-point environment.
  target_link_options(${target} PRIVATE -fno-fast-math)

  file(STRINGS ${arg_EXPORTS} symbols REGEX "^[^#]")
  list(SORT symbols)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_EXPORTS})

  if(WIN32)
    set(table "LIBRARY \"${name}.dll\"\nEXPORTS\n")
    set(ordinal 0)
    foreach(symbol IN LISTS symbols)
      math(EXPR ordinal "${ordinal} + 1")
      string(APPEND table "  ${symbol} @${ordinal}\n")
    endforeach()
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/${name}.def CONTENT "${table}")
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/${name}.def)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -static-libgcc)
  else()
    set(script ${PROJECT_BINARY_DIR}/${name}.map)
    list(JOIN symbols ";\n    " lines)
    file(GENERATE OUTPUT ${script} CONTENT "{\n  global:\n    ${lines};\n  local: *;\n};\n")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
    target_link_options(${target} PRIVATE LINKER:--version-script=${script})
    # Clang leaves a sanitizer's runtime for the program to bring.
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
  endif()
endfunction()
