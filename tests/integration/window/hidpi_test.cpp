// Under a device scale of 2 (GDK_SCALE=2 on X11, an output scale of 2 on Wayland) the families
// answer in device pixels.
#include <gtk/gtk.h>

#include "shell/webview.h"
#include "shell/window.h"
#include "window/window_test.h"

namespace veltrane::testing {
namespace {

using HiDpi = WindowTest;

TEST_F(HiDpi, GeometryIsDoubled) {
  start();
  ASSERT_EQ(gtk_widget_get_scale_factor(GTK_WIDGET(native())), 2) << "run with GDK_SCALE=2 or SCALE=2";
  ASSERT_TRUE(wait_until([&] {
    int width, height;
    gtk_window_get_size(native(), &width, &height);
    return gtk_widget_get_mapped(GTK_WIDGET(native())) && width == 1280 && height == 850;
  }));
  int x, y;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(native())), &x, &y);
  auto* view = GTK_WIDGET(app().webview("main")->native_handle());
  GtkAllocation allocation;
  gtk_widget_get_allocation(view, &allocation);

  EXPECT_EQ(call("plugin:window|scale_factor"), 2.0);
  EXPECT_EQ(call("plugin:window|inner_size"), extent(2560, 1700));
  if (on_wayland()) {
    // The frame is the origin; the client area sits below the toolkit's title bar.
    auto frame = call("plugin:window|outer_size");
    EXPECT_EQ(frame["width"], 2560);
    EXPECT_EQ(call("plugin:window|inner_position"), point(0, frame["height"].get<int>() - 1700));
  } else {
    EXPECT_EQ(call("plugin:window|inner_position"), point(2 * x, 2 * y));
  }
  EXPECT_EQ(call("plugin:webview|webview_position"), point(0, 0));
  EXPECT_EQ(call("plugin:webview|webview_size"), extent(2 * allocation.width, 2 * allocation.height));

  auto monitor = call("plugin:window|current_monitor");
  EXPECT_EQ(monitor["size"], extent(3840, 2160));
  EXPECT_EQ(monitor["position"], point(0, 0));
  EXPECT_EQ(monitor["scaleFactor"], 2.0);
  // The point is in device pixels, like the record's size and position.
  struct Case {
    double x;
    double y;
    bool inside;
  };
  const Case cases[] = {
      {1900, 1000, true}, {3000, 2000, true}, {3839.5, 2159, true}, {0, 0, true},
      {3840, 100, false}, {100, 2160, false}, {-1, 100, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", c.x}, {"y", c.y}}),
              c.inside ? monitor : Json(nullptr))
        << c.x << "," << c.y;
}

}  // namespace
}  // namespace veltrane::testing
