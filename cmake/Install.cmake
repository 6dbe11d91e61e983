# The header, both libraries, a CMake package and a pkg-config file. The installed tree can be moved.
include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)

install(FILES include/vesk/vesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk)
install(TARGETS vesk zokcore EXPORT vesk)
install(EXPORT vesk NAMESPACE vesk:: FILE vesk-config.cmake DESTINATION ${package_dir})

write_basic_package_version_file(vesk-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesk-config-version.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH include_from_lib ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
get_target_property(library_name vesk OUTPUT_NAME)
configure_file(cmake/vesk.pc.in vesk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vesk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
