#include "commands/menu/menu_popup.h"

#include <algorithm>
#include <climits>

#include "shell/client_frame.h"
#include "shell/window.h"

namespace veltrane {

namespace {

// The rectangle the popup is placed at, in the coordinates of the window's surface. Without a
// position the menu opens at the pointer: a popup always gets a rectangle, and Wayland shows none
// without one.
GdkRectangle popup_point(GtkWindow* window, GdkDevice* pointer, const std::optional<PositionValue>& at) {
  GdkRectangle rect{0, 0, 1, 1};
  if (!at) {
    gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(window)), pointer, &rect.x, &rect.y,
                                   nullptr);
    return rect;
  }
  PopupAnchor anchor = popup_anchor(*at, std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))));
  rect.x = anchor.x;
  rect.y = anchor.y;
  // Positions are the client area's; a title bar and shadow the window draws itself lie before it.
  int left = 0, top = 0;
  gtk_widget_translate_coordinates(client_frame::client_area(window), GTK_WIDGET(window), 0, 0, &left, &top);
  // Saturated like the anchor itself: a position near the int limits must not wrap past them.
  auto shifted = [](int at, int by) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(at) + by, INT_MIN, INT_MAX));
  };
  rect.x = shifted(rect.x, left);
  rect.y = shifted(rect.y, top);
  return rect;
}

// A context menu is made for one showing and destroyed once it closes; destruction waits for
// the loop, since GTK closes the menu before it activates the chosen entry.
void on_popup_closed(GtkMenuShell* menu, gpointer) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(data));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(menu), g_object_unref);
}

// The toolkit wants the event that asked for a menu, and warns without one. A call from the page
// comes with none: a press of no button by the seat's pointer stands in for it.
GdkEvent* stand_in_trigger(GdkWindow* surface, GdkDevice* pointer) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(surface));
  event->button.time = gtk_get_current_event_time();
  event->button.button = 0;
  gdk_event_set_device(event, pointer);
  return event;
}

}  // namespace

void ContextMenu::show(MenuContainer& container, Window& owner, const std::optional<PositionValue>& at) {
  auto* window = static_cast<GtkWindow*>(owner.native_handle());
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface) return;
  // A popup grabs the seat's pointer and keyboard; a display without them (a compositor with no
  // input devices) could show no menu and nobody could choose from one, so there is none.
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  if (m_shown && gtk_widget_get_visible(GTK_WIDGET(m_shown.get()))) gtk_menu_popdown(m_shown.get());
  GObjectPtr<GtkMenu> menu = container.make_popup_menu();
  gtk_menu_attach_to_widget(menu.get(), GTK_WIDGET(window), nullptr);
  g_signal_connect(menu.get(), "deactivate", G_CALLBACK(on_popup_closed), nullptr);
  GdkRectangle rect = popup_point(window, pointer, at);
  GdkEvent* current = gtk_get_current_event();
  GdkEvent* trigger = current ? current : stand_in_trigger(surface, pointer);
  gtk_menu_popup_at_rect(menu.get(), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  m_shown = std::move(menu);
}

}  // namespace veltrane
