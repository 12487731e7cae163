# Request parsing, value scripts and channels: the display-free half of the bridge protocol.
target_sources(veltrane_bridge PRIVATE
  channel_data_queue.cpp
  channel_fetch.cpp
  channel_ref.cpp
  header_value.cpp
  json_check.cpp
  json_members.cpp
  json_position.cpp
  json_text.cpp
  page_channel.cpp
  scheme_request_parser.cpp
  script_message_parser.cpp
  value_script.cpp
)
