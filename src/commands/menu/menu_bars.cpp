/*
 * Keeps one slot per native window with its menu bar, the accelerator group of that bar and the
 * menu behind it. The public calls look the slot up, creating it with its signal handlers on first
 * use, and hand it to show, which tears the old bar down before building the next one. The destroy
 * signal of a window drops its slot, and key presses are offered to the bar first. A null menu
 * leaves a window without a bar.
 */
#include "commands/menu/menu_bars.h"

#include "commands/menu/menu_widgets.h"

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/window.h"

namespace veltrane {

// The handlers carry this object as their data, so they are disconnected before it goes away. A
// window destroyed earlier has already lost its slot, so the pointers left in the map still name
// live windows.
MenuBars::~MenuBars() {
  for (auto& [window, slot] : m_slots) {
    g_signal_handler_disconnect(window, slot.destroy_handler);
    g_signal_handler_disconnect(window, slot.key_handler);
    clear(slot);
  }
}

MenuBars::Slot& MenuBars::slot(Window& window) {
  auto* native = static_cast<GtkWindow*>(window.native_handle());
  auto [it, inserted] = m_slots.try_emplace(native);
  if (inserted) {
    it->second.window = native;
    it->second.destroy_handler = g_signal_connect(native, "destroy", G_CALLBACK(on_window_destroyed), this);
    // Ahead of the window's own handling, which keeps the keys the toolkit reserves for itself.
    it->second.key_handler = g_signal_connect(native, "key-press-event", G_CALLBACK(on_key_press), this);
  }
  return it->second;
}

void MenuBars::on_window_destroyed(GtkWidget* window, gpointer self) {
  auto& slots = static_cast<MenuBars*>(self)->m_slots;
  auto it = slots.find(GTK_WINDOW(window));
  if (it == slots.end()) return;
  // The bar goes with the window; only the holds on the menus are left to drop.
  auto held = std::move(it->second);
  slots.erase(it);
}

gboolean MenuBars::on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self) {
  auto& slots = static_cast<MenuBars*>(self)->m_slots;
  auto it = slots.find(GTK_WINDOW(window));
  if (it == slots.end() || !it->second.bar) return FALSE;
  return activate_reserved_accelerator(it->second.bar, *event);
}

void MenuBars::clear(Slot& slot) {
  // The bar goes before the hold on its menu: releasing the last hold destroys the menu's widgets
  // itself, and slot.bar would then point at a destroyed bar.
  if (slot.bar) gtk_widget_destroy(slot.bar);
  slot.bar = nullptr;
  if (slot.accel_group) gtk_window_remove_accel_group(slot.window, slot.accel_group.get());
  slot.accel_group.reset();
  slot.shown.reset();
}

// When the window has no content box, shown stays empty after the clearing, so a later call with
// the same menu tries again instead of stopping at the comparison.
void MenuBars::show(Slot& slot, Window& window, std::shared_ptr<Menu> menu) {
  if (slot.shown == menu) return;
  clear(slot);
  if (!menu) return;
  auto* box = static_cast<GtkBox*>(window.content_box());
  if (!box) return;
  // A fresh group per bar: replacing the bar takes exactly its accelerators away.
  slot.accel_group.reset(gtk_accel_group_new());
  gtk_window_add_accel_group(slot.window, slot.accel_group.get());
  slot.bar = menu->make_menu_bar(slot.accel_group.get());
  gtk_box_pack_start(box, slot.bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(box, slot.bar, 0);
  gtk_widget_show_all(slot.bar);
  slot.shown = std::move(menu);
}

std::shared_ptr<Menu> MenuBars::set_app_menu(Application& app, std::shared_ptr<Menu> menu) {
  main_thread::assert_current();
  auto previous = std::exchange(m_app_menu, menu);
  for (const auto& window : app.windows()) {
    if (!window->alive() || !window->native_handle()) continue;
    Slot& entry = slot(*window);
    if (!entry.own) show(entry, *window, menu);
  }
  return previous;
}

std::shared_ptr<Menu> MenuBars::set_window_menu(Window& window, std::shared_ptr<Menu> menu) {
  main_thread::assert_current();
  Slot& entry = slot(window);
  // Read before show replaces it; this is the application menu when the window had none of its
  // own.
  auto previous = entry.shown;
  entry.own = menu;
  show(entry, window, std::move(menu));
  return previous;
}

void MenuBars::on_window_created(Window& window) {
  main_thread::assert_current();
  if (!m_app_menu || !window.native_handle()) return;
  show(slot(window), window, m_app_menu);
}

}  // namespace veltrane
