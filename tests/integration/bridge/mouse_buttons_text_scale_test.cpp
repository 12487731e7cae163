// The back and forward buttons under the desktop's text scale (GDK_DPI_SCALE=1.5, as a large-text
// setting makes it), which the engine applies to the whole page: the shell's mousedown must land
// where the engine's own events say the pointer is.
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge_page.h"
#include "shell/webview.h"
#include "window/xsettings_manager.h"

namespace veltrane::testing {
namespace {

// Records the button and place of every mousedown; cancels the back and forward buttons' mouseups,
// so the page stays.
const std::string kPage = test_page(
    "<div style='height:3000px'></div><script>window.seen = [];"
    "document.addEventListener('mousedown', (event) => seen.push([event.button, event.clientX, "
    "event.clientY]));"
    "document.addEventListener('mouseup', (event) => { if (event.button > 2) event.preventDefault(); });"
    "</script>");

class MouseButtonsTextScale : public ShellTest {
 protected:
  WebKitWebView* view() { return static_cast<WebKitWebView*>(app().webview("main")->native_handle()); }

  Json seen(std::size_t count) {
    auto result =
        run_js("await window.__until(() => seen.length >= " + std::to_string(count) + "); return seen;");
    EXPECT_TRUE(result.ok) << result.error;
    return result.value;
  }
};

TEST_F(MouseButtonsTextScale, PressesLandWhereTheEnginesOwnEventsSayThePointerIs) {
  VELTRANE_NEEDS_SEAT();
  struct Case {
    double zoom;
    bool text_only;
  };
  const Case cases[] = {{1.0, false}, {2.0, false}, {2.0, true}};
  start(kPage);
  GtkWidget* widget = GTK_WIDGET(view());
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << (c.text_only ? ", text only" : ""));
    webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(view()), c.text_only);
    webkit_web_view_set_zoom_level(view(), c.zoom);
    ASSERT_TRUE(run_js("seen.length = 0; return true;").ok);
    // The primary button gives the engine's own mousedown (button 0), the back and forward buttons
    // the shell's (3 and 4), all at one point.
    for (int button : {1, 8, 9}) ASSERT_TRUE(click_at(widget, 330, 330, button));
    // The engine's own event and the shell's reach the page by different roads, in either order.
    Json at = Json::object();
    for (const auto& event : seen(3)) at[std::to_string(event[0].get<int>())] = {event[1], event[2]};
    ASSERT_EQ(at.size(), 3u) << at;
    // The text scale is in effect: the page's point is not the widget's.
    if (!c.text_only) {
      EXPECT_NE(at["0"][0], 330) << "no text scale applies";
    }
    EXPECT_EQ(at["3"], at["0"]);
    EXPECT_EQ(at["4"], at["0"]);
  }
}

// The desktop's large-text setting changed while the program runs: the font resolution that an
// X settings daemon publishes.
TEST_F(MouseButtonsTextScale, PressesFollowTheDesktopsTextScaleWhenItChanges) {
  VELTRANE_X11_ONLY("the test publishes the desktop's settings through an X settings manager");
  start(kPage);
  XSettingsManager desktop;
  ASSERT_TRUE(desktop.connected());
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(view()));
  const double before = gdk_screen_get_resolution(screen);
  desktop.set_font_resolution(2 * 96 * 1024);
  ASSERT_TRUE(wait_until([&] { return gdk_screen_get_resolution(screen) != before; }));
  for (int button : {1, 8}) ASSERT_TRUE(click_at(GTK_WIDGET(view()), 330, 330, button));
  Json at = Json::object();
  for (const auto& event : seen(2)) at[std::to_string(event[0].get<int>())] = {event[1], event[2]};
  ASSERT_EQ(at.size(), 2u) << at;
  EXPECT_NE(at["0"][0], 330) << "no text scale applies";
  EXPECT_EQ(at["3"], at["0"]);
}

}  // namespace
}  // namespace veltrane::testing
