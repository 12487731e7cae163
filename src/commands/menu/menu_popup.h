#pragma once

#include <optional>

#include <gtk/gtk.h>

#include "commands/menu/menu_container.h"
#include "commands/menu/position_value.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

class Window;

// The context menus a family shows, one at a time: showing one closes the one still open. Each
// is made for one showing and placed by the toolkit at a point of the window's client area.
// Main thread only.
class ContextMenu {
 public:
  // Shows `container` over `owner`, at `at` or, without it, at the pointer.
  void show(MenuContainer& container, Window& owner, const std::optional<PositionValue>& at);

 private:
  GObjectPtr<GtkMenu> m_shown;
};

}  // namespace veltrane
