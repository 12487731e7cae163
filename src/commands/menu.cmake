# The display-free half of the menu family: accelerator grammar, item kinds, argument records.
target_sources(veltrane_commands PRIVATE
  menu/accelerator.cpp
  menu/menu_icon.cpp
  menu/menu_kind.cpp
  menu/menu_records.cpp
  menu/position_value.cpp
  menu/predefined_item.cpp
)
