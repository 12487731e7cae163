# alert, confirm and prompt as the user sees and answers them, from the app and from foreign frames.
veltrane_integration_test(script_dialogs_integration_test SEAT SOURCES dialogs/script_dialogs_test.cpp)
set_tests_properties(script_dialogs_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
