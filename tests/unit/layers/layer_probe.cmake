# Compiles a one-line probe that includes HEADER (<a/b.h> as written, else "a/b.h") with the
# include paths listed in INCLUDE_PATHS, and checks the outcome: EXPECTED is `compiles`, or the
# header whose absence must be what stops the compile.
file(STRINGS "${INCLUDE_PATHS}" paths)
# The compiler searches /usr/include last by itself; named with -I it would come before the
# C++ library's own headers.
list(REMOVE_ITEM paths /usr/include)
list(TRANSFORM paths PREPEND "-I")
if(HEADER MATCHES "^<")
  set(line "#include ${HEADER}")
else()
  set(line "#include \"${HEADER}\"")
endif()
file(WRITE "${PROBE}" "${line}\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${paths} "${PROBE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECTED STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${line} should compile here, but:\n${output}")
  endif()
else()
  # GCC says "<name>: No such file or directory", clang "'<name>' file not found".
  string(REPLACE "." "\\." name "${EXPECTED}")
  if(status EQUAL 0)
    message(FATAL_ERROR "${line} compiled here; it must not find ${EXPECTED}")
  elseif(NOT output MATCHES "${name}'?(: No such file or directory| file not found)")
    message(FATAL_ERROR "${line} failed here, but not for want of ${EXPECTED}:\n${output}")
  endif()
endif()
