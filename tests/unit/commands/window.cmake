veltrane_unit_test(window_commands_test
  SOURCES window/pixel_conversion_test.cpp window/target_label_test.cpp window/window_records_test.cpp
  LIBS veltrane_commands)
