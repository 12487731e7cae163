# The display-free half of the menu family: accelerator grammar, item kinds, argument records.
target_sources(veltrane_commands PRIVATE
  menu/accelerator.cpp
  menu/menu_kind.cpp
)
