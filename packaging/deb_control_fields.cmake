# CPack post-build script: the Debian package's control file carries no Section and no Priority.
# The generator always writes both (with "devel" and "optional" when none is set), so the package
# is unpacked, the two fields dropped, and the package built again from the same tree.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb_control_fields")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(STRINGS "${tree}/DEBIAN/control" fields)
  list(FILTER fields EXCLUDE REGEX "^(Section|Priority):")
  list(JOIN fields "\n" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
