/*
 * Answers questions about a window by asking GTK and GDK at the moment of the call, keeping no
 * copy of its own. Most functions go through native(), which asserts the main thread and may hand
 * back null; the queries then answer false, an empty title or a default rectangle. Flags come
 * either from the GTK widget or from the state bits of its GDK surface. The two bounds functions
 * combine the surface's position with client_frame's layout, because the frame may be drawn inside
 * the surface or around it by the window manager.
 */
#include "shell/window_state.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "shell/client_frame.h"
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

// Without a surface every flag reads as false, so a window not yet realized counts as neither
// fullscreen, minimized nor kept above.
bool has_state(Window& window, GdkWindowState flag) {
  GdkWindow* shown = surface(window);
  return shown && (gdk_window_get_state(shown) & flag) != 0;
}

LogicalRect rect(int x, int y, int width, int height) {
  return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
          static_cast<double>(height)};
}

// Decided at run time from the display object, since one build of GTK can hold several backends.
// Without the Wayland backend the parameter goes unused, hence the attribute.
bool on_wayland([[maybe_unused]] GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(display);
#else
  return false;
#endif
}

}  // namespace

int scale_factor(Window& window) {
  // Asserted here because this function does not pass through native().
  main_thread::assert_current();
  return window_scale(window.impl());
}

namespace {

// Where the frame's top-left corner is on the desktop. Wayland tells no client where its window
// is, so there the frame itself is the origin.
GdkPoint frame_origin(GdkWindow* shown, const client_frame::Layout& layout) {
  if (on_wayland(gdk_window_get_display(shown))) return {0, 0};
  int x = 0, y = 0;
  gdk_window_get_origin(shown, &x, &y);
  // The surface's origin is the corner of all that is drawn, so the frame's offset inside it is
  // added to reach the visible corner.
  return {x + layout.frame.x, y + layout.frame.y};
}

}  // namespace

LogicalRect inner_bounds(Window& window) {
  GtkWindow* widget = native(window);
  if (!widget) return {};
  GdkWindow* shown = surface(window);
  // With no realized surface there is no geometry on screen to measure, so the size and position
  // GTK holds for the window stand in.
  if (!shown || !gtk_widget_get_realized(GTK_WIDGET(widget))) {
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(widget, &width, &height);
    gtk_window_get_position(widget, &x, &y);
    return rect(x, y, width, height);
  }
  auto layout = client_frame::layout(widget);
  // Here the frame lies outside the surface, so the surface's origin is already the client area's
  // corner.
  if (!layout.drawn_by_client) {
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_origin(shown, &x, &y);
    gtk_window_get_size(widget, &width, &height);
    return rect(x, y, width, height);
  }
  // Client and frame offsets both count from the surface, so the frame's is taken off again. With
  // the surface at x 100, frame.x 20 and client.x 21, the origin is 120 and the result 121; on
  // Wayland it is 1.
  GdkPoint origin = frame_origin(shown, layout);
  return rect(origin.x + layout.client.x - layout.frame.x, origin.y + layout.client.y - layout.frame.y,
              layout.client.width, layout.client.height);
}

LogicalRect outer_bounds(Window& window) {
  GdkWindow* shown = surface(window);
  // Covers a null widget too: inner_bounds() then returns its default rectangle.
  if (!shown) return inner_bounds(window);
  auto layout = client_frame::layout(native(window));
  if (!layout.drawn_by_client) {
    // The window manager's frame.
    GdkRectangle frame;
    gdk_window_get_frame_extents(shown, &frame);
    return rect(frame.x, frame.y, frame.width, frame.height);
  }
  GdkPoint origin = frame_origin(shown, layout);
  return rect(origin.x, origin.y, layout.frame.width, layout.frame.height);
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

// Tells whether the widget is marked as shown; a minimized or covered window can still count as
// visible.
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
  // GTK returns null when no title was set and keeps ownership of the text otherwise, so it is
  // copied out.
  const char* text = widget ? gtk_window_get_title(widget) : nullptr;
  return text ? text : "";
}

std::optional<Theme> fixed_theme(Window& window) {
  // Reads only the stored definition and makes no GTK call, which is why the main-thread assertion
  // is absent.
  return window.impl().definition.theme;
}

Result<LogicalPoint> cursor_position() {
  main_thread::assert_current();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("no display");
  // Tested before the pointer lookup, so on Wayland a seat without a pointer is not an error.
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
  // Both calls are requests to the window manager, so is_maximized() may still give the old answer
  // right after this returns.
  if (gtk_window_is_maximized(widget))
    gtk_window_unmaximize(widget);
  else
    gtk_window_maximize(widget);
}

}  // namespace veltrane::window_state
