#pragma once

#include <map>
#include <memory>
#include <string>

#include "commands/menu/menu_container.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

class Application;
class Window;

// The application's menu and each window's own menu, shown as menu bars at the top of the
// windows' content boxes, above the web views. A window without a menu of its own shows the
// application menu. Main thread only.
class MenuBars {
 public:
  MenuBars() = default;
  MenuBars(const MenuBars&) = delete;
  MenuBars& operator=(const MenuBars&) = delete;
  ~MenuBars();

  // Makes `menu` the application menu and shows it on every open window without a menu of its
  // own; answers the previous application menu.
  std::shared_ptr<Menu> set_app_menu(Application& app, std::shared_ptr<Menu> menu);
  // Makes `menu` the window's own menu; answers the menu the window showed before.
  std::shared_ptr<Menu> set_window_menu(Window& window, std::shared_ptr<Menu> menu);
  // A new window shows the application menu.
  void on_window_created(Window& window);

 private:
  struct Slot {
    std::shared_ptr<Menu> own;
    std::shared_ptr<Menu> shown;
    GtkWidget* bar = nullptr;
    GObjectPtr<GtkAccelGroup> accel_group;
    GtkWindow* window = nullptr;
    gulong destroy_handler = 0;
    gulong key_handler = 0;
  };

  Slot& slot(Window& window);
  void show(Slot& slot, Window& window, std::shared_ptr<Menu> menu);
  void clear(Slot& slot);
  static void on_window_destroyed(GtkWidget* window, gpointer self);
  static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self);

  std::shared_ptr<Menu> m_app_menu;
  std::map<GtkWindow*, Slot> m_slots;
};

}  // namespace veltrane
