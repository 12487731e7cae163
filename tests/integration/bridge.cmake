# The bridge as the page sees it: both transports, the request parser's answers, origins,
# reply sizes and channels, and the pointer's back and forward buttons.
veltrane_integration_test(bridge_transport_integration_test
  SOURCES bridge/command_coverage_test.cpp bridge/invoke_round_trip_test.cpp bridge/page_data_test.cpp
          bridge/example_arguments_test.cpp bridge/target_gone_test.cpp bridge/page_lifetime_test.cpp
          bridge/scheme_request_test.cpp)

veltrane_integration_test(bridge_mouse_buttons_integration_test SEAT SOURCES bridge/mouse_buttons_test.cpp)
# The same buttons under the desktop's text scale, which the engine applies to the whole page, and
# under a large-text setting that an X settings manager of the test's own publishes.
find_package(X11 REQUIRED)
veltrane_integration_test(bridge_mouse_buttons_text_scale_integration_test SEAT
  SOURCES bridge/mouse_buttons_text_scale_test.cpp window/xsettings_manager.cpp)
target_link_libraries(bridge_mouse_buttons_text_scale_integration_test PRIVATE X11::X11)
set_tests_properties(bridge_mouse_buttons_text_scale_integration_test PROPERTIES ENVIRONMENT "GDK_DPI_SCALE=1.5")

veltrane_integration_test(bridge_channels_integration_test SOURCES bridge/reply_size_test.cpp)

# Navigations that the document survives (a 204, a download, a stay in the leave dialog), each
# followed by a real click, on both transports.
veltrane_integration_test(bridge_dropped_navigation_integration_test SEAT SOURCES bridge/dropped_navigation_test.cpp)
