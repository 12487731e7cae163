# The menu family: the display-free records and accelerator grammar, and the GTK side (the
# model, its native widgets, the menu bars and the plug-in).
target_sources(veltrane_commands PRIVATE
  menu/accelerator.cpp
  menu/menu_bars.cpp
  menu/menu_builder.cpp
  menu/menu_channel_table.cpp
  menu/menu_container.cpp
  menu/menu_entry.cpp
  menu/menu_errors.cpp
  menu/menu_icon.cpp
  menu/menu_item.cpp
  menu/menu_kind.cpp
  menu/menu_mnemonic.cpp
  menu/menu_plugin.cpp
  menu/menu_popup.cpp
  menu/menu_records.cpp
  menu/menu_widgets.cpp
  menu/position_value.cpp
  menu/predefined_item.cpp
  menu/predefined_menu_item.cpp
)
target_link_libraries(veltrane_commands PUBLIC PkgConfig::GTK)
