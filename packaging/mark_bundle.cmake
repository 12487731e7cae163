# CPack pre-build script: the staged program gets the package kind of the generator that is
# about to archive it. The marker must be found exactly once, or packaging fails.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(kind DEB)
else()
  message(FATAL_ERROR "no bundle kind for the package generator ${CPACK_GENERATOR}")
endif()

file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_VELTRANE_PROGRAM}")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one staged ${CPACK_VELTRANE_PROGRAM} under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}, found ${count}")
endif()
execute_process(COMMAND ${CPACK_VELTRANE_MARK_TOOL} ${programs} ${kind} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "marking ${programs} as ${kind} failed")
endif()
message(STATUS "Marked ${programs} as installed from a ${kind} package")
