# Navigations that leave the app: real clicks under a window manager, a fake OpenURI portal on the
# test's session bus standing in for the desktop's default handlers.
veltrane_integration_test(links_integration_test SEAT
  SOURCES links/leaving_links_test.cpp links/fake_open_uri_portal.cpp)
set_tests_properties(links_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
# The same without a portal: the desktop's default applications, in folders the test sets up.
veltrane_integration_test(links_without_portal_integration_test SEAT SOURCES links/without_portal_test.cpp)
set_tests_properties(links_without_portal_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
