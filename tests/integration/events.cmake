# The event family and the shell's own events as the page sees them.
veltrane_integration_test(events_integration_test SOURCES events/event_reach_test.cpp)
# The sources live one folder below the harness.
target_include_directories(events_integration_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
