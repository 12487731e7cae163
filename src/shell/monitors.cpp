#include "shell/monitors.h"

#include <cstdint>

#include <gtk/gtk.h>

#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"

namespace veltrane::monitors {

namespace {

LogicalRect logical(const GdkRectangle& rect) {
  return {static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
          static_cast<double>(rect.height)};
}

MonitorInfo describe(GdkMonitor* monitor) {
  MonitorInfo info;
  // On X11 the model is the output's (or RandR monitor's) name.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  GdkRectangle rect;
  gdk_monitor_get_geometry(monitor, &rect);
  info.geometry = logical(rect);
  gdk_monitor_get_workarea(monitor, &rect);
  info.work_area = logical(rect);
  info.scale_factor = gdk_monitor_get_scale_factor(monitor);
  return info;
}

std::optional<MonitorInfo> describe_or_none(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

GdkDisplay* display() {
  main_thread::assert_current();
  return gdk_display_get_default();
}

}  // namespace

std::vector<MonitorInfo> available() {
  GdkDisplay* shown = display();
  std::vector<MonitorInfo> out;
  if (!shown) return out;
  int count = gdk_display_get_n_monitors(shown);
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(shown, i)) out.push_back(describe(monitor));
  return out;
}

std::optional<MonitorInfo> primary() {
  GdkDisplay* shown = display();
  return shown ? describe_or_none(gdk_display_get_primary_monitor(shown)) : std::nullopt;
}

std::optional<MonitorInfo> current(Window& window) {
  GdkDisplay* shown = display();
  GtkWindow* native = window.impl().window;
  GdkWindow* surface = native ? gtk_widget_get_window(GTK_WIDGET(native)) : nullptr;
  if (!shown || !surface) return std::nullopt;
  return describe_or_none(gdk_display_get_monitor_at_window(shown, surface));
}

std::optional<MonitorInfo> at_point(int x, int y) {
  GdkDisplay* shown = display();
  if (!shown) return std::nullopt;
  // The display's own lookup takes logical pixels and answers the nearest monitor for a point
  // outside them all; the point here is in device pixels and must lie on the monitor.
  // 64-bit arithmetic: a saturated coordinate must not wrap around into a monitor.
  auto inside = [](std::int64_t value, std::int64_t start, std::int64_t length, std::int64_t scale) {
    return value >= start * scale && value < (start + length) * scale;
  };
  int count = gdk_display_get_n_monitors(shown);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(shown, i);
    if (!monitor) continue;
    GdkRectangle rect;
    gdk_monitor_get_geometry(monitor, &rect);
    int scale = gdk_monitor_get_scale_factor(monitor);
    if (inside(x, rect.x, rect.width, scale) && inside(y, rect.y, rect.height, scale))
      return describe(monitor);
  }
  return std::nullopt;
}

}  // namespace veltrane::monitors
