# CPack package script of the External generator: the staged files become the AppImage. Its
# image holds the staged tree under usr/ and, at its root, AppRun (which starts the program), the
# desktop entry, the icon named after the entry's Icon key, and .DirIcon (a link to that icon).
set(appdir "${CPACK_TEMPORARY_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${appdir}${prefix}/${CPACK_VELTRANE_PROGRAM}")
  message(FATAL_ERROR "the staged program ${appdir}${prefix}/${CPACK_VELTRANE_PROGRAM} is missing")
endif()
get_filename_component(icon_name "${CPACK_VELTRANE_ICON}" NAME)
file(COPY "${CPACK_VELTRANE_APPRUN}" DESTINATION "${appdir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${appdir}${prefix}/${CPACK_VELTRANE_DESKTOP_ENTRY}" DESTINATION "${appdir}")
file(COPY "${appdir}${prefix}/${CPACK_VELTRANE_ICON}" DESTINATION "${appdir}")
file(CREATE_LINK "${icon_name}" "${appdir}/.DirIcon" SYMBOLIC)

set(image "${CPACK_TOPLEVEL_DIRECTORY}/appimage.squashfs")
set(appimage "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_VELTRANE_APPIMAGE_FILE}")
file(REMOVE "${image}" "${appimage}")
execute_process(
  COMMAND "${CPACK_VELTRANE_MKSQUASHFS}" "${appdir}" "${image}" -comp zstd -root-owned -noappend -no-progress -quiet
  COMMAND_ERROR_IS_FATAL ANY)
# The runtime, then the image, which starts where the runtime's ELF file ends.
execute_process(COMMAND cat "${CPACK_VELTRANE_APPIMAGE_RUNTIME}" "${image}" OUTPUT_FILE "${appimage}"
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${appimage}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
file(REMOVE "${image}")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${appimage}")
