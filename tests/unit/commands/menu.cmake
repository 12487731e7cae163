veltrane_unit_test(menu_test
  SOURCES menu/accelerator_test.cpp menu/menu_kind_test.cpp
  LIBS veltrane_commands)
