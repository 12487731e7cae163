// A screen smaller than the window's size: 1366x768 under a window manager, a 1920x1080 output at
// scale 1.5 (1280x720 logical) on sway.
#include "shell/client_frame.h"
#include "window_test.h"

namespace veltrane::testing {
namespace {

using SmallScreen = WindowTest;

// Where the window's frame lies on the screen, and the work area it must fit.
bool frame_and_area(GtkWindow* window, GdkRectangle& frame, GdkRectangle& area) {
  GtkWidget* widget = GTK_WIDGET(window);
  if (!gtk_widget_get_mapped(widget)) return false;
  if (on_wayland()) {
    // sway tells where it placed the window; the window alone knows how tall its frame is drawn.
    if (!sway_layout_rect(window, frame, area)) return false;
    client_frame::Layout layout = client_frame::layout(window);
    frame.width = layout.frame.width;
    frame.height = layout.frame.height;
    return true;
  }
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gtk_widget_get_display(widget),
                                                             gtk_widget_get_window(widget)),
                           &area);
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  return frame.height > height;  // framed by the window manager
}

TEST_F(SmallScreen, TheWindowOpensAtTheLargestSizeThatFitsCentredInTheWorkArea) {
  start();
  GtkWindow* window = native();
  GdkRectangle frame{}, area{};
  auto fits = [&] {
    return frame_and_area(window, frame, area) && frame.x >= area.x && frame.y >= area.y &&
           frame.x + frame.width <= area.x + area.width && frame.y + frame.height <= area.y + area.height;
  };
  EXPECT_TRUE(wait_until(fits)) << "frame " << frame.x << "," << frame.y << " " << frame.width << "x"
                                << frame.height << " in the work area " << area.x << "," << area.y << " "
                                << area.width << "x" << area.height;
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(width, 1280) << "the width fits and stays";
  EXPECT_LT(height, 850);
  EXPECT_GE(height, 650);
  // As large as fits: the frame fills the work area's height, and sits in its middle.
  EXPECT_GE(frame.height, area.height - 2);
  EXPECT_LE(std::abs((frame.x - area.x) - (area.x + area.width - frame.x - frame.width)), 2);
  auto inner = invoke("plugin:window|inner_size");
  ASSERT_TRUE(inner.ok) << inner.error;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  EXPECT_EQ(inner.value, extent(width * scale, height * scale));
}

}  // namespace
}  // namespace veltrane::testing
