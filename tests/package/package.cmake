# The packages, checked from the outside (ctest -L package): built with cpack from this tree,
# inspected with each format's own tools, extracted (dpkg-deb, rpm2cpio), the desktop entry
# validated, the icons measured, and each program started against a loopback page to read the
# package kind it reports.
#
# The packaged program of the real package loads the hosted address. This test packages a
# program built the same way for a fixed loopback port instead, together with the real desktop
# component, through a second CPack configuration; nothing else differs.
set(VELTRANE_PACKAGE_TEST_PORT 47811)
set(VELTRANE_PACKAGE_TEST_URL "http://127.0.0.1:${VELTRANE_PACKAGE_TEST_PORT}/")
veltrane_executable(veltrane_package_loopback "${VELTRANE_PACKAGE_TEST_URL}")
set_target_properties(veltrane_package_loopback PROPERTIES OUTPUT_NAME veltrane
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package/loopback)
install(TARGETS veltrane_package_loopback RUNTIME DESTINATION bin COMPONENT veltrane_package_test EXCLUDE_FROM_ALL)

set(VELTRANE_PACKAGE_TEST_COMPONENT veltrane_package_test)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackPackageTest.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/package/CPackPackageTest.cmake @ONLY)

# The AppImage is read as desktops read it, with Debian's libappimage, when this tree makes one.
set(appimage_check)
if(TARGET veltrane_appimage_runtime)
  pkg_check_modules(LIBAPPIMAGE REQUIRED IMPORTED_TARGET libappimage)
  add_executable(appimage_inspect ${CMAKE_CURRENT_LIST_DIR}/appimage_inspect.c)
  target_link_libraries(appimage_inspect PRIVATE PkgConfig::LIBAPPIMAGE)
  set(appimage_check --appimage-inspector $<TARGET_FILE:appimage_inspect>)
endif()

find_program(VELTRANE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# On both backends; under Wayland the compositor's protocol log shows the application id that the
# packaged program's window announces.
veltrane_desktop_test(package TIER package
  COMMAND ${VELTRANE_SYSTEM_PYTHON}
    ${CMAKE_CURRENT_LIST_DIR}/check_package.py
    --cpack ${CMAKE_CPACK_COMMAND}
    --config ${CMAKE_CURRENT_BINARY_DIR}/package/CPackPackageTest.cmake
    --plain-program $<TARGET_FILE:veltrane_package_loopback>
    --port ${VELTRANE_PACKAGE_TEST_PORT}
    ${appimage_check})
set_tests_properties(package PROPERTIES TIMEOUT 300 RESOURCE_LOCK veltrane_package_port
  ENVIRONMENT "WESTON_PROTOCOL_LOG=${CMAKE_CURRENT_BINARY_DIR}/package/package.weston.log")
