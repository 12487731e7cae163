/*
 * Fits a window into a monitor's work area in two steps. Before the window is shown, its size is
 * limited with no frame counted. A "map-event" handler that runs once then measures the real
 * frame, shrinks the window if needed and recentres it if asked. A PendingFit carries the request
 * between the steps and belongs to the signal's closure.
 */
#include "shell/window_fit.h"

#include <cmath>

#include "shell/client_frame.h"

namespace veltrane {

namespace {

struct PendingFit {
  double width = 0;
  double height = 0;
  SizeLimits limits;
  LogicalRect area;
  bool centre = false;
  gulong handler = 0;
};

LogicalRect work_area_of(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
          static_cast<double>(area.height)};
}

// What the frame adds around the content, in logical pixels.
LogicalSize frame_around_content(GtkWindow* window) {
  client_frame::Layout layout = client_frame::layout(window);
  // A frame drawn by the client is the difference between its two layout rectangles; otherwise the
  // window manager's extents less the window's size give it.
  if (layout.drawn_by_client)
    return {static_cast<double>(layout.frame.width - layout.client.width),
            static_cast<double>(layout.frame.height - layout.client.height)};
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface) return {};
  GdkRectangle frame;
  gdk_window_get_frame_extents(surface, &frame);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  return {static_cast<double>(std::max(0, frame.width - width)),
          static_cast<double>(std::max(0, frame.height - height))};
}

gboolean on_mapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* fit = static_cast<PendingFit*>(data);
  // Disconnecting gives up the closure that owns `fit`, but GLib keeps the closure alive while it
  // runs, so `fit` stays valid until the return.
  g_signal_handler_disconnect(widget, fit->handler);
  auto* window = GTK_WINDOW(widget);
  LogicalSize frame = frame_around_content(window);
  LogicalSize size = fitted_size(fit->width, fit->height, fit->limits, fit->area, frame);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  // Nothing changes if the fitted size covers the current one on both sides. A height of 1020 in a
  // work area of 1040 passes the first step, but a 37 pixel frame leaves 1003, so the window is
  // resized here.
  if (static_cast<int>(size.width) >= width && static_cast<int>(size.height) >= height) return FALSE;
  gtk_window_resize(window, static_cast<int>(size.width), static_cast<int>(size.height));
  if (fit->centre) {
    // Centres content and frame together: 1200 of content and 10 of frame in a 1920 wide area at 0
    // give x = 355.
    double x = fit->area.x + (fit->area.width - size.width - frame.width) / 2;
    double y = fit->area.y + (fit->area.height - size.height - frame.height) / 2;
    gtk_window_move(window, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  }
  return FALSE;
}

}  // namespace

LogicalSize fit_to_work_area(GtkWindow* window, const WindowDefinition& definition, GdkMonitor* monitor) {
  SizeLimits limits{definition.min_width, definition.min_height, definition.max_width, definition.max_height};
  LogicalRect area = work_area_of(monitor);
  LogicalSize size = fitted_size(definition.width, definition.height, limits, area, {});
  gtk_window_set_default_size(window, static_cast<int>(size.width), static_cast<int>(size.height));
  // Keeps the size asked for, not the fitted one, so the second step calculates afresh from the
  // definition.
  auto* fit = new PendingFit{definition.width, definition.height, limits, area, definition.center};
  fit->handler = g_signal_connect_data(window, "map-event", G_CALLBACK(on_mapped), fit,
                                       [](gpointer data, GClosure*) { delete static_cast<PendingFit*>(data); },
                                       GConnectFlags(0));
  return size;
}

}  // namespace veltrane
