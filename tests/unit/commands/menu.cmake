veltrane_unit_test(menu_test
  SOURCES menu/accelerator_test.cpp menu/menu_channel_table_test.cpp menu/menu_icon_test.cpp
          menu/menu_kind_test.cpp menu/menu_mnemonic_test.cpp menu/menu_records_test.cpp menu/position_value_test.cpp
          menu/predefined_item_test.cpp
  LIBS veltrane_commands)
