# The AppImage of Veltrane, Veltrane-<version>-<arch>.AppImage, made by the package target with
# the Debian and RPM packages: this project's own runtime (appimage_runtime.c) followed by a
# SquashFS image of the staged files, with AppRun, the desktop entry, .DirIcon and the icon at
# its root (appimage_package.cmake). The runtime links libsquashfuse, libfuse3 and the
# decompressors from their static archives, so it needs nothing on the host but the C library
# (and fusermount3 to mount without root). Without those archives or mksquashfs the tree makes
# no AppImage and says so.
enable_language(C)
set(appimage_archives squashfuse_ll squashfuse fuse3 zstd lzma lz4 lzo2 z)
set(appimage_libraries)
set(VELTRANE_APPIMAGE_MISSING)
foreach(archive IN LISTS appimage_archives)
  find_library(VELTRANE_STATIC_${archive} NAMES lib${archive}.a)
  if(VELTRANE_STATIC_${archive})
    list(APPEND appimage_libraries ${VELTRANE_STATIC_${archive}})
  else()
    list(APPEND VELTRANE_APPIMAGE_MISSING lib${archive}.a)
  endif()
endforeach()
find_path(VELTRANE_SQUASHFUSE_INCLUDE_DIR ll.h PATH_SUFFIXES squashfuse)
find_path(VELTRANE_FUSE3_INCLUDE_DIR fuse_lowlevel.h PATH_SUFFIXES fuse3)
find_program(VELTRANE_MKSQUASHFS mksquashfs PATHS /usr/sbin /sbin)
foreach(needed VELTRANE_SQUASHFUSE_INCLUDE_DIR VELTRANE_FUSE3_INCLUDE_DIR VELTRANE_MKSQUASHFS)
  if(NOT ${needed})
    list(APPEND VELTRANE_APPIMAGE_MISSING ${needed})
  endif()
endforeach()
if(VELTRANE_APPIMAGE_MISSING)
  message(STATUS "No AppImage: missing ${VELTRANE_APPIMAGE_MISSING} "
                 "(libsquashfuse-dev, libfuse3-dev, liblz4-dev, liblzo2-dev, squashfs-tools)")
  return()
endif()

add_executable(veltrane_appimage_runtime ${PROJECT_SOURCE_DIR}/packaging/appimage_runtime.c)
target_include_directories(veltrane_appimage_runtime SYSTEM PRIVATE ${VELTRANE_SQUASHFUSE_INCLUDE_DIR}
                           ${VELTRANE_FUSE3_INCLUDE_DIR})
# Debian builds its static archives without -fPIE, so the runtime is not a PIE; the C library
# stays shared.
target_link_libraries(veltrane_appimage_runtime PRIVATE ${appimage_libraries} Threads::Threads ${CMAKE_DL_LIBS})
target_link_options(veltrane_appimage_runtime PRIVATE -no-pie -s)
set_target_properties(veltrane_appimage_runtime PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_PACKAGING_DIR}
                      POSITION_INDEPENDENT_CODE OFF)
# The AppImage magic: "AI" and the type, 2, in the padding of the ELF identification (offset 8).
add_custom_command(TARGET veltrane_appimage_runtime POST_BUILD
  COMMAND sh -c "printf 'AI\\002' | dd of=\"$1\" bs=1 seek=8 count=3 conv=notrunc status=none"
          sh $<TARGET_FILE:veltrane_appimage_runtime>
  VERBATIM)

list(APPEND CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/appimage_package.cmake)
set(CPACK_VELTRANE_APPIMAGE_RUNTIME ${VELTRANE_PACKAGING_DIR}/veltrane_appimage_runtime)
set(CPACK_VELTRANE_APPIMAGE_FILE ${VELTRANE_PRODUCT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.AppImage)
set(CPACK_VELTRANE_MKSQUASHFS ${VELTRANE_MKSQUASHFS})
configure_file(${PROJECT_SOURCE_DIR}/packaging/AppRun.in ${VELTRANE_PACKAGING_DIR}/appimage/AppRun @ONLY)
set(CPACK_VELTRANE_APPRUN ${VELTRANE_PACKAGING_DIR}/appimage/AppRun)
set(CPACK_VELTRANE_DESKTOP_ENTRY share/applications/${VELTRANE_IDENTIFIER}.desktop)
set(CPACK_VELTRANE_ICON share/icons/hicolor/128x128@2/apps/${VELTRANE_PROGRAM}.png)
