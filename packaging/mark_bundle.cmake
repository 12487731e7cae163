# CPack pre-build script: the staged program gets the package kind of the generator that is
# about to archive it. The marker must be found exactly once, or packaging fails.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(kind DEB)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(kind RPM)
elseif(CPACK_GENERATOR STREQUAL "External")  # the AppImage
  set(kind APP)
else()
  message(FATAL_ERROR "no bundle kind for the package generator ${CPACK_GENERATOR}")
endif()

set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VELTRANE_PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "the staged program ${program} is missing")
endif()
execute_process(COMMAND ${CPACK_VELTRANE_MARK_TOOL} ${program} ${kind} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "marking ${program} as ${kind} failed")
endif()
message(STATUS "Marked ${program} as installed from a ${kind} package")
