#pragma once

#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "harness.h"
#include "shell/window.h"

namespace veltrane::testing {

// The main window's tests: its toolkit window, and calls that must succeed.
class WindowTest : public ShellTest {
 protected:
  GtkWindow* native() { return static_cast<GtkWindow*>(app().window("main")->native_handle()); }

  // The window is shown at its definition's size. Under X11 the window manager has also framed
  // and focused it; weston's headless compositor has no seat, so nothing there is ever focused.
  void settle() {
    ASSERT_TRUE(wait_until([&] {
      GtkWidget* widget = GTK_WIDGET(native());
      int width, height;
      gtk_window_get_size(native(), &width, &height);
      if (!gtk_widget_get_mapped(widget) || width != 1280 || height != 850) return false;
      if (on_wayland()) return true;
      GdkRectangle frame;
      gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
      return gtk_window_is_active(native()) && frame.height > height;
    })) << "the window was not shown, framed and focused";
  }

  // Waits until the page has drawn a frame whose width is not `width`: by then the compositor has
  // the window's new size too, and takes the next change of state from there.
  void wait_for_page_width_other_than(int width) {
    auto drawn = run_js("while (innerWidth === " + std::to_string(width) +
                        ") await new Promise((resolve) => requestAnimationFrame(resolve));"
                        "await new Promise((resolve) => requestAnimationFrame(resolve));"
                        "return innerWidth;");
    ASSERT_TRUE(drawn.ok) << drawn.error;
  }

  Json call(std::string_view command, const Json& args = Json::object()) {
    auto result = invoke(command, args);
    EXPECT_TRUE(result.ok) << command << ": " << result.error;
    return result.value;
  }
};

inline Json point(int x, int y) {
  return Json{{"x", x}, {"y", y}};
}
inline Json extent(int width, int height) {
  return Json{{"width", width}, {"height", height}};
}

}  // namespace veltrane::testing
