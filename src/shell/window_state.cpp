#include "shell/window_state.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"

namespace veltrane::window_state {

namespace {

GtkWindow* native(Window& window) {
  main_thread::assert_current();
  return window.impl().window;
}

// The toplevel's surface; null before the window is realized and after it is destroyed.
GdkWindow* surface(Window& window) {
  GtkWindow* widget = native(window);
  return widget ? gtk_widget_get_window(GTK_WIDGET(widget)) : nullptr;
}

bool has_state(Window& window, GdkWindowState flag) {
  GdkWindow* shown = surface(window);
  return shown && (gdk_window_get_state(shown) & flag) != 0;
}

LogicalRect rect(int x, int y, int width, int height) {
  return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
          static_cast<double>(height)};
}

bool on_wayland([[maybe_unused]] GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(display);
#else
  return false;
#endif
}

}  // namespace

int scale_factor(Window& window) {
  main_thread::assert_current();
  return window_scale(window.impl());
}

LogicalRect inner_bounds(Window& window) {
  GtkWindow* widget = native(window);
  if (!widget) return {};
  int width = 0, height = 0;
  gtk_window_get_size(widget, &width, &height);
  int x = 0, y = 0;
  if (GdkWindow* shown = surface(window))
    gdk_window_get_origin(shown, &x, &y);
  else
    gtk_window_get_position(widget, &x, &y);
  return rect(x, y, width, height);
}

LogicalRect outer_bounds(Window& window) {
  GdkWindow* shown = surface(window);
  if (!shown) return inner_bounds(window);
  GdkRectangle frame;
  gdk_window_get_frame_extents(shown, &frame);
  return rect(frame.x, frame.y, frame.width, frame.height);
}

bool is_fullscreen(Window& window) {
  return has_state(window, GDK_WINDOW_STATE_FULLSCREEN);
}

bool is_minimized(Window& window) {
  return has_state(window, GDK_WINDOW_STATE_ICONIFIED);
}

bool is_maximized(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_window_is_maximized(widget);
}

bool is_focused(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_window_is_active(widget);
}

bool is_decorated(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_window_get_decorated(widget);
}

bool is_resizable(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_window_get_resizable(widget);
}

bool is_closable(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_window_get_deletable(widget);
}

bool is_visible(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_widget_is_visible(GTK_WIDGET(widget));
}

bool is_enabled(Window& window) {
  GtkWindow* widget = native(window);
  return widget && gtk_widget_is_sensitive(GTK_WIDGET(widget));
}

bool is_always_on_top(Window& window) {
  return has_state(window, GDK_WINDOW_STATE_ABOVE);
}

std::string title(Window& window) {
  GtkWindow* widget = native(window);
  const char* text = widget ? gtk_window_get_title(widget) : nullptr;
  return text ? text : "";
}

std::optional<Theme> fixed_theme(Window& window) {
  return window.impl().definition.theme;
}

Result<LogicalPoint> cursor_position() {
  main_thread::assert_current();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("no display");
  if (on_wayland(display)) return LogicalPoint{};
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device");
  LogicalPoint point;
  gdk_device_get_position_double(pointer, nullptr, &point.x, &point.y);
  return point;
}

void toggle_maximize(Window& window) {
  GtkWindow* widget = native(window);
  if (!widget) return;
  if (gtk_window_is_maximized(widget))
    gtk_window_unmaximize(widget);
  else
    gtk_window_maximize(widget);
}

}  // namespace veltrane::window_state
