# Compiles SOURCE with the case CASE switched on (-DPROBE_<CASE>) and the include paths listed in
# INCLUDE_PATHS, and checks the outcome: EXPECTED is `compiles`, or a regular expression the
# compiler's message must match.
file(STRINGS "${INCLUDE_PATHS}" paths)
# The compiler searches /usr/include last by itself; named with -I it would come before the
# C++ library's own headers.
list(REMOVE_ITEM paths /usr/include)
list(TRANSFORM paths PREPEND "-I")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only -DPROBE_${CASE} ${paths} "${SOURCE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECTED STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CASE} should compile, but:\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${CASE} compiled; it must fail with \"${EXPECTED}\"")
else()
  # GCC quotes with typographic marks in a UTF-8 locale, with ASCII ones otherwise.
  string(REPLACE "‘" "'" output "${output}")
  string(REGEX MATCH "${EXPECTED}" found "${output}")
  if(NOT found)
    message(FATAL_ERROR "${CASE} failed, but not with \"${EXPECTED}\":\n${output}")
  endif()
endif()
