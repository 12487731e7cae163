# The event family and the shell's own events as the page sees them.
veltrane_integration_test(events_integration_test
  SOURCES events/event_reach_test.cpp events/webview_defaults_test.cpp)
# The real window under a window manager: resizing, moving, focus, files dropped by this process
# and by another client, and pages that come back from the page cache.
find_package(X11 REQUIRED)
veltrane_integration_test(window_events_integration_test SEAT SOURCES events/window_events_test.cpp
  events/page_cache_test.cpp events/other_client_drag.cpp events/xdnd_source.cpp events/wayland_drag_source.cpp)
target_link_libraries(window_events_integration_test PRIVATE X11::X11)
target_compile_definitions(window_events_integration_test PRIVATE VELTRANE_DRAG_SOURCE="$<TARGET_FILE:drag_source>")
add_dependencies(window_events_integration_test drag_source)
set_tests_properties(window_events_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
# The desktop theme against a fake portal that owns the portal's name on the test's session bus.
veltrane_integration_test(theme_integration_test SOURCES events/theme_test.cpp events/fake_portal.cpp)

# A WebDriver client drives the shipped program (built for the loopback page) through
# WebKitWebDriver; the script serves that page itself.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
veltrane_desktop_test(automation_process_test TIER process
  COMMAND ${Python3_EXECUTABLE} -m unittest -v automation_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/events)
set_tests_properties(automation_process_test PROPERTIES
  TIMEOUT 300 RESOURCE_LOCK veltrane_test_frontend_port
  ENVIRONMENT "VELTRANE_BIN=$<TARGET_FILE:veltrane-loopback>;VELTRANE_PORT=${VELTRANE_TEST_FRONTEND_PORT}")
