# End-to-end suite (ctest -L e2e): Selenium drives the real program through WebKitWebDriver,
# with the program built for the bridge explorer page served on a fixed loopback port.
set(VELTRANE_E2E_PORT 47810)
veltrane_executable(veltrane_e2e_loopback "http://127.0.0.1:${VELTRANE_E2E_PORT}/")
set_target_properties(veltrane_e2e_loopback PROPERTIES OUTPUT_NAME veltrane
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/e2e/loopback)

find_program(VELTRANE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(VELTRANE_WEBDRIVER WebKitWebDriver REQUIRED)
# Its Wayland variant runs on sway, which closes the window on request as a user would.
veltrane_desktop_test(e2e TIER e2e SEAT
  COMMAND ${VELTRANE_SYSTEM_PYTHON}
    ${CMAKE_CURRENT_LIST_DIR}/explorer_e2e.py
    --program $<TARGET_FILE:veltrane_e2e_loopback>
    --driver ${VELTRANE_WEBDRIVER}
    --serve ${PROJECT_SOURCE_DIR}/explorer/serve
    --port ${VELTRANE_E2E_PORT})
set_tests_properties(e2e PROPERTIES TIMEOUT 600 ENVIRONMENT "WM=openbox"
  RESOURCE_LOCK veltrane_e2e_port)
