// A monitor that covers only the right half of the desktop (SCREEN=2560x1024x24): points are
// looked up against it, and a point beside it, for which the display still names it as the
// nearest monitor, has none. Under X11 it is a RandR monitor on the right half of the screen;
// under Wayland sway's one output, made that size and moved to the right.
#include <cstdlib>

#include <gtk/gtk.h>

#include "shell/window.h"
#include "window/window_test.h"

namespace veltrane::testing {
namespace {

using Monitors = WindowTest;

TEST_F(Monitors, PointsAreLookedUpInsideTheMonitorOnly) {
  if (on_wayland())
    ASSERT_EQ(std::system("swaymsg output HEADLESS-1 resolution 1280x1024 position 1280 0"), 0);
  else
    ASSERT_EQ(std::system("xrandr --setmonitor right 1280/338x1024/270+1280+0 screen"), 0);
  start();
  GdkDisplay* display = gdk_display_get_default();
  ASSERT_TRUE(wait_until([&] {
    GdkRectangle geometry;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, 0), &geometry);
    return gdk_display_get_n_monitors(display) == 1 && geometry.x == 1280;
  }));
  GdkMonitor* monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  const Json position{{"x", 1280}, {"y", 0}};
  const Json expected{{"name", gdk_monitor_get_model(monitor)},
                      {"size", {{"width", 1280}, {"height", 1024}}},
                      {"position", position},
                      {"workArea",
                       {{"position", {{"x", area.x}, {"y", area.y}}},
                        {"size", {{"width", area.width}, {"height", area.height}}}}},
                      {"scaleFactor", 1.0}};

  EXPECT_EQ(call("plugin:window|available_monitors"), Json::array({expected}));
  // Wayland names no primary monitor.
  EXPECT_EQ(call("plugin:window|primary_monitor"), on_wayland() ? Json(nullptr) : expected);

  struct Case {
    Json args;
    bool inside;
  };
  const Case cases[] = {
      {{{"x", 1280}, {"y", 0}}, true},
      {{{"x", 2559.9}, {"y", 1023.9}}, true},  // the fraction is dropped, not rounded
      {{{"x", 1279.9}, {"y", 10}}, false},
      {{{"x", 100}, {"y", 100}}, false},  // the display answers its nearest monitor here
      {{{"x", 2560}, {"y", 500}}, false},
      {{{"x", 1500}, {"y", 1024}}, false},
      {{{"x", 1500}, {"y", -0.9}}, true},  // truncated toward zero: y 0
      {{{"x", 1e12}, {"y", 0}}, false},    // saturated far to the right
      {{{"x", 1500}, {"y", -1e12}}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call("plugin:window|monitor_from_point", c.args), c.inside ? expected : Json(nullptr))
        << c.args;
}

}  // namespace
}  // namespace veltrane::testing
