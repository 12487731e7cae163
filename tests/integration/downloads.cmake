# Downloads in the real window: where they land, what a foreign frame may not start, what a
# failure leaves, and the bar's buttons against a fake file manager and a fake default application.
veltrane_integration_test(downloads_integration_test SEAT
  SOURCES downloads/downloads_test.cpp downloads/download_fixture.cpp)
set_tests_properties(downloads_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
