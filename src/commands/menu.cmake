# The menu family. Its records and accelerator grammar are display-free and part of the commands
# library; its realisation (the model, the native widgets, the menu bars and the plug-in) is the
# one part of the families that sees GTK, in a library of its own.
target_sources(veltrane_commands PRIVATE
  menu/accelerator.cpp
  menu/menu_channel_table.cpp
  menu/menu_errors.cpp
  menu/menu_icon.cpp
  menu/menu_kind.cpp
  menu/menu_mnemonic.cpp
  menu/menu_records.cpp
  menu/position_value.cpp
  menu/predefined_item.cpp
)
add_library(veltrane_menu_realisation STATIC
  menu/menu_bars.cpp
  menu/menu_builder.cpp
  menu/menu_container.cpp
  menu/menu_entry.cpp
  menu/menu_item.cpp
  menu/menu_plugin.cpp
  menu/menu_popup.cpp
  menu/menu_widgets.cpp
  menu/predefined_menu_item.cpp
)
target_link_libraries(veltrane_menu_realisation PUBLIC veltrane_commands PRIVATE PkgConfig::GTK)
