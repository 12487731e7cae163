# Instrumented builds. Both options act on every target of the build, so the shell's own code
# is checked (and, for the fuzzers, coverage-guided) as well as the test or fuzz driver.
#
#   -DVELTRANE_SANITIZE="address;undefined"   AddressSanitizer with LeakSanitizer, plus UBSan
#   -DVELTRANE_SANITIZE=thread                ThreadSanitizer
#   -DVELTRANE_BUILD_FUZZ=ON                  libFuzzer targets under fuzz/ (clang only)
set(VELTRANE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, \"address;undefined\" or \"thread\"")
option(VELTRANE_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VELTRANE_SANITIZE)
  set(_veltrane_known address undefined thread)
  foreach(_sanitizer IN LISTS VELTRANE_SANITIZE)
    if(NOT _sanitizer IN_LIST _veltrane_known)
      message(FATAL_ERROR "VELTRANE_SANITIZE: unknown sanitizer '${_sanitizer}'")
    endif()
  endforeach()
  if("thread" IN_LIST VELTRANE_SANITIZE AND "address" IN_LIST VELTRANE_SANITIZE)
    message(FATAL_ERROR "VELTRANE_SANITIZE: thread and address cannot be combined")
  endif()

  list(JOIN VELTRANE_SANITIZE "," _veltrane_sanitizers)
  set(_veltrane_flags -fsanitize=${_veltrane_sanitizers} -fno-omit-frame-pointer)
  if("undefined" IN_LIST VELTRANE_SANITIZE)
    # Undefined behaviour fails the run instead of printing and carrying on.
    list(APPEND _veltrane_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_veltrane_flags})
  add_link_options(${_veltrane_flags})
endif()

if(VELTRANE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELTRANE_BUILD_FUZZ needs clang (libFuzzer); configure with CXX=clang++-16")
  endif()
  # Coverage feedback from the library code too; only the fuzz executables link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
