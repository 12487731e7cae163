# The window and webview families in the real window. Maximize, focus and frames need a window
# manager; the scale and monitor layouts need displays of their own (SCALE is the compositor's
# output scale, GDK_SCALE the X server's).
veltrane_integration_test(window_integration_test
  SOURCES window/window_family_test.cpp window/drag_region_test.cpp window/backend_getters_test.cpp)
set_tests_properties(window_integration_test PROPERTIES
  ENVIRONMENT "WM=openbox;WESTON_PROTOCOL_LOG=${CMAKE_CURRENT_BINARY_DIR}/window_integration_test.weston.log")

veltrane_integration_test(window_hidpi_integration_test SOURCES window/hidpi_test.cpp)
set_tests_properties(window_hidpi_integration_test PROPERTIES ENVIRONMENT "GDK_SCALE=2;SCALE=2;SCREEN=3840x2160x24")

# Its monitors are made with xrandr under X11 and with sway's outputs under Wayland.
veltrane_integration_test(window_monitors_integration_test SEAT SOURCES window/monitors_test.cpp)
set_tests_properties(window_monitors_integration_test PROPERTIES ENVIRONMENT "SCREEN=2560x1024x24")

# The theme getter against the events tests' fake portal (answering, or hung), and in a process
# without a session bus.
veltrane_integration_test(window_theme_integration_test SOURCES window/theme_test.cpp events/fake_portal.cpp)
veltrane_integration_test(window_no_session_bus_integration_test SOURCES window/no_session_bus_test.cpp)

# A scale change while the program runs, announced by an XSETTINGS manager of the test's own
# under X11 and made by sway's output command under Wayland.
find_package(X11 REQUIRED)
veltrane_integration_test(window_scale_change_integration_test SEAT
  SOURCES window/scale_change_test.cpp window/xsettings_manager.cpp)
target_link_libraries(window_scale_change_integration_test PRIVATE X11::X11)

# A session bus that accepts and never answers; a shell that waited for it would never get going.
veltrane_integration_test(window_silent_session_bus_integration_test TIMEOUT 120
  SOURCES window/silent_session_bus_test.cpp)

# A screen smaller than the window's size: under a window manager, and on sway at scale 1.5.
veltrane_integration_test(window_small_screen_integration_test SEAT SOURCES window/small_screen_test.cpp)
set_tests_properties(window_small_screen_integration_test PROPERTIES
  ENVIRONMENT "WM=openbox;SCREEN=1366x768x24;WAYLAND_SCREEN=1920x1080x24;WAYLAND_SCALE=1.5")
