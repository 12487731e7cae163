// The window and webview getters on both display backends, with the answers side by side. Under
// X11 the window manager draws the frame and tells where the window is; under Wayland the
// toolkit draws the title bar and shadow itself, and the compositor keeps positions to itself.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <gtk/gtk.h>

#include "window/window_test.h"

namespace veltrane::testing {
namespace {

// The window geometry the compositor was last given (xdg_surface.set_window_geometry): the
// window as the user sees it, without its shadow. Read from the compositor's protocol log.
GdkRectangle compositor_window_geometry() {
  const char* path = std::getenv("WESTON_PROTOCOL_LOG");
  GdkRectangle last{};
  if (!path) return last;
  std::ifstream log(path);
  const std::regex request(R"(set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\))");
  std::smatch match;
  for (std::string line; std::getline(log, line);)
    if (std::regex_search(line, match, request))
      last = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
  return last;
}

using BackendGetters = WindowTest;

TEST_F(BackendGetters, AnswerTheClientAreaAndTheVisibleFrame) {
  start();
  settle();
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(native()));
  int origin_x, origin_y;
  gdk_window_get_origin(surface, &origin_x, &origin_y);
  GdkRectangle frame;  // X11: the window manager's frame around the client area
  gdk_window_get_frame_extents(surface, &frame);
  GdkRectangle geometry;  // Wayland: the frame the toolkit draws, title bar included
  ASSERT_TRUE(wait_until([&] {
    geometry = compositor_window_geometry();
    return !on_wayland() || geometry.width == 1280;
  })) << "run with WESTON_PROTOCOL_LOG";
  const int title_bar = geometry.height - 850;

  struct Row {
    const char* command;
    Json x11;
    Json wayland;
  };
  const Row rows[] = {
      {"plugin:window|inner_size", extent(1280, 850), extent(1280, 850)},
      {"plugin:window|outer_size", extent(frame.width, frame.height), extent(1280, 850 + title_bar)},
      {"plugin:window|inner_position", point(origin_x, origin_y), point(0, title_bar)},
      {"plugin:window|outer_position", point(frame.x, frame.y), point(0, 0)},
      {"plugin:webview|webview_position", point(0, 0), point(0, 0)},
      {"plugin:webview|webview_size", extent(1280, 850), extent(1280, 850)},
      {"plugin:window|scale_factor", 1.0, 1.0},
      {"plugin:window|is_decorated", true, true},
      {"plugin:window|is_maximized", false, false},
      {"plugin:window|is_visible", true, true},
      // The headless compositor has no seat, so it never activates a window.
      {"plugin:window|is_focused", true, false},
      {"plugin:window|cursor_position", nullptr, Json{{"x", 0.0}, {"y", 0.0}}},
  };
  if (on_wayland()) {
    EXPECT_GT(title_bar, 0);
  }
  for (const auto& row : rows) {
    const Json& expected = on_wayland() ? row.wayland : row.x11;
    if (expected.is_null()) continue;  // the X server's pointer: see GettersReportTheNativeWindow
    EXPECT_EQ(call(row.command), expected) << row.command;
  }
  // On both backends the frame holds the client area.
  auto inner = call("plugin:window|inner_position"), outer = call("plugin:window|outer_position");
  auto outer_size = call("plugin:window|outer_size");
  EXPECT_LE(outer["x"].get<int>(), inner["x"].get<int>());
  EXPECT_LE(outer["y"].get<int>(), inner["y"].get<int>());
  EXPECT_GE(outer["x"].get<int>() + outer_size["width"].get<int>(), inner["x"].get<int>() + 1280);
  EXPECT_GE(outer["y"].get<int>() + outer_size["height"].get<int>(), inner["y"].get<int>() + 850);
}

}  // namespace
}  // namespace veltrane::testing
