# The menu family in the real window: commands and their answers, and the native menus they make.
veltrane_integration_test(menu_integration_test SEAT
  SOURCES menu/menu_commands_test.cpp menu/menu_native_test.cpp
  LIBS veltrane_commands)

# The shell's own window entries, chosen with the pointer under a window manager or on sway's seat.
veltrane_integration_test(menu_window_entries_integration_test SEAT
  SOURCES menu/menu_window_entries_test.cpp
  LIBS veltrane_commands)
set_tests_properties(menu_window_entries_integration_test PROPERTIES ENVIRONMENT "WM=openbox")

# Accelerators pressed on the keyboard, which needs a window manager (or sway) to give the window the
# focus.
veltrane_integration_test(menu_keyboard_integration_test SEAT SOURCES menu/menu_keyboard_test.cpp
  LIBS veltrane_commands)
set_tests_properties(menu_keyboard_integration_test PROPERTIES ENVIRONMENT "WM=openbox")
