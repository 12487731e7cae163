veltrane_unit_test(bridge_protocol_test
  SOURCES protocol/channel_data_queue_test.cpp protocol/main_thread_step_test.cpp protocol/channel_fetch_test.cpp protocol/channel_ref_test.cpp
          protocol/json_check_test.cpp protocol/json_members_test.cpp
          protocol/page_channel_test.cpp protocol/scheme_request_parser_test.cpp
          protocol/script_message_parser_test.cpp protocol/value_script_test.cpp
  LIBS veltrane_bridge)
