veltrane_unit_test(bridge_events_test
  SOURCES events/delivery_target_test.cpp events/event_name_test.cpp events/event_bus_test.cpp
          events/event_page_test.cpp events/cached_documents_test.cpp
  LIBS veltrane_commands)  # the page test runs the event family's script with the bus's
