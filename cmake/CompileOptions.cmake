# vesk_options: how the library, and everything that must agree with it to the bit, is compiled. These follow the
# user's own flags on the command line, so they hold however the library is built.
add_library(vesk_options INTERFACE)
target_compile_features(vesk_options INTERFACE cxx_std_20)
target_include_directories(vesk_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(vesk_options INTERFACE
  # Every operation is rounded as written.
  -fno-fast-math -ffp-contract=off
  # GCC 12's straight-line vectoriser drops the rounding in pairs of double -> float -> double conversions.
  $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>
  # These change no value, and let loops with square roots and selections be vectorised.
  -fno-math-errno -fno-trapping-math
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

# On 32-bit x86, never the x87 with its wider intermediates; and callers may keep their stack aligned to 4 bytes only.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(__i386__ "" VESK_TARGET_IS_X86_32)
if(VESK_TARGET_IS_X86_32)
  target_compile_options(vesk_options INTERFACE -msse2 -mfpmath=sse -mstackrealign)
endif()
