# The Linux packages of Veltrane (a Debian package, an RPM package and an AppImage):
#   cmake --build <build dir> --target package
#
# The package holds two install components: the program (/usr/bin/veltrane) and its desktop
# integration (desktop entry and hicolor icons). Tests package a program built for a loopback
# page together with the same desktop component (tests/package).

set(VELTRANE_PROGRAM_COMPONENT veltrane_program)
set(VELTRANE_DESKTOP_COMPONENT veltrane_desktop)
set(VELTRANE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
option(VELTRANE_ALLOW_TEST_PACKAGE "Package a program whose frontend address is not https" OFF)

pkg_check_modules(GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

# Build-time tools: the icon writer and the bundle marker patcher.
add_executable(veltrane_icon_png ${PROJECT_SOURCE_DIR}/packaging/icon_png.cpp)
target_link_libraries(veltrane_icon_png PRIVATE veltrane_settings PkgConfig::GDK_PIXBUF)
add_executable(veltrane_mark_bundle ${PROJECT_SOURCE_DIR}/packaging/mark_bundle.cpp)
target_link_libraries(veltrane_mark_bundle PRIVATE veltrane_commands)
set_target_properties(veltrane_icon_png veltrane_mark_bundle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_PACKAGING_DIR})

# The icons of the bundle list (icons/32x32.png, icons/128x128.png, icons/128x128@2x.png), drawn
# from the same design as the window icon; installed into the hicolor theme.
# Each entry: file name, pixel size, theme folder.
set(icon_files)
foreach(icon_spec "32x32.png|32|32x32" "128x128.png|128|128x128" "128x128@2x.png|256|128x128@2")
  string(REPLACE "|" ";" icon_spec "${icon_spec}")
  list(GET icon_spec 0 icon_name)
  list(GET icon_spec 1 icon_size)
  list(GET icon_spec 2 icon_theme_dir)
  set(icon_file ${VELTRANE_PACKAGING_DIR}/icons/${icon_name})
  add_custom_command(
    OUTPUT ${icon_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRANE_PACKAGING_DIR}/icons
    COMMAND veltrane_icon_png ${icon_size} ${icon_file}
    DEPENDS veltrane_icon_png
    COMMENT "Drawing icon ${icon_name}"
    VERBATIM)
  list(APPEND icon_files ${icon_file})
  install(FILES ${icon_file} DESTINATION share/icons/hicolor/${icon_theme_dir}/apps RENAME veltrane.png
          COMPONENT ${VELTRANE_DESKTOP_COMPONENT})
endforeach()
add_custom_target(veltrane_icons ALL DEPENDS ${icon_files})

# The desktop entry. GTK names the window's class after the program: WM_CLASS is
# "veltrane", "Veltrane", and X11 desktops match StartupWMClass against the class part. Under
# Wayland the window announces the identifier as its application id, which desktops match
# against the entry's file name.
set(VELTRANE_PROGRAM ${PROJECT_NAME})
string(SUBSTRING ${VELTRANE_PROGRAM} 0 1 program_initial)
string(SUBSTRING ${VELTRANE_PROGRAM} 1 -1 program_rest)
string(TOUPPER ${program_initial} program_initial)
set(VELTRANE_WM_CLASS ${program_initial}${program_rest})
configure_file(${PROJECT_SOURCE_DIR}/packaging/desktop_entry.desktop.in
               ${VELTRANE_PACKAGING_DIR}/${VELTRANE_IDENTIFIER}.desktop @ONLY)
install(FILES ${VELTRANE_PACKAGING_DIR}/${VELTRANE_IDENTIFIER}.desktop DESTINATION share/applications
        COMPONENT ${VELTRANE_DESKTOP_COMPONENT})

install(TARGETS veltrane RUNTIME DESTINATION bin COMPONENT ${VELTRANE_PROGRAM_COMPONENT})

set(CPACK_GENERATOR DEB RPM)
include(${PROJECT_SOURCE_DIR}/packaging/AppImage.cmake)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VELTRANE_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${VELTRANE_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# RPM: release 1, epoch 0; the requirements come from rpm's own dependency generator, which
# names the shared libraries the program links. The package owns only its files: the
# directories above them belong to the system and to the icon theme.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# CPack writes no Epoch tag for 0 and has no Packager setting, so both tags go in with the extra
# definitions it hands to rpmbuild (the packager is the authors, as the Debian package's
# maintainer). rpmbuild's build-id links under /usr/lib/.build-id are left out, as the Debian
# package has none, and so is its own pass over the staged files (CPack has stripped them
# already; the pass would also drop the program's .comment section): both ship the same files.
set(CPACK_RPM_SPEC_MORE_DEFINE
    "Epoch: 0\nPackager: ${VELTRANE_AUTHORS}\n%define _build_id_links none\n%define __os_install_post %{nil}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}")
# No change log is set; an empty one keeps CPack from writing its own placeholder entry.
file(WRITE ${VELTRANE_PACKAGING_DIR}/rpm_changelog "")
set(CPACK_RPM_CHANGELOG_FILE ${VELTRANE_PACKAGING_DIR}/rpm_changelog)
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_AUTOPROV ON)
set(rpm_shared_dirs /usr/share/applications /usr/share/icons /usr/share/icons/hicolor)
foreach(icon_theme_dir 32x32 128x128 128x128@2)
  list(APPEND rpm_shared_dirs /usr/share/icons/hicolor/${icon_theme_dir} /usr/share/icons/hicolor/${icon_theme_dir}/apps)
endforeach()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${rpm_shared_dirs})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${VELTRANE_PROGRAM_COMPONENT};/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};${VELTRANE_DESKTOP_COMPONENT};/")
# After staging and before archiving: refuse a program that loads a test page, then mark the
# staged program with the kind of package it goes into. After archiving: the control fields.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/require_secure_address.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/mark_bundle.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_control_fields.cmake)
set(CPACK_VELTRANE_FRONTEND_URL "${VELTRANE_FRONTEND_URL}")
set(CPACK_VELTRANE_ALLOW_TEST_PACKAGE ${VELTRANE_ALLOW_TEST_PACKAGE})
set(CPACK_VELTRANE_MARK_TOOL ${VELTRANE_PACKAGING_DIR}/veltrane_mark_bundle)
set(CPACK_VELTRANE_PROGRAM bin/${VELTRANE_PROGRAM})
include(CPack)
