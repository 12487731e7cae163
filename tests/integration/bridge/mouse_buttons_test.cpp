/*
 * Feeds button presses and releases to the web view and checks the DOM mouse events the page
 * receives, along with what follows from them in the history. The page appends each event to a
 * list in session storage, and the tests wait for that list to reach a given length before reading
 * it back. Most tests deliver hand-built GDK events straight to the widget; the last one uses the
 * seat's pointer, where the toolkit's own multi-click handling takes part. Event counts are
 * cumulative within a test, so a count must include everything recorded since the list was last
 * empty.
 */
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

// Records every mousedown and mouseup in session storage, which outlives the page when the
// buttons move through the history. With `cancel`, the page cancels its mouseups.
std::string recording_page(const char* name, bool cancel) {
  // The two boxes meet at x = 100, so an event's target shows which side the coordinates fell on:
  // (20, 30) hits `left`, (150, 40) hits `right`.
  return test_page(
      std::string("<div id=left style='position:fixed;left:0;top:0;width:100px;height:100px'></div>"
                  "<div id=right style='position:fixed;left:100px;top:0;width:200px;height:200px'></div>"
                  "<script>const page = '") +
      name +
      "';"
      "for (const type of ['mousedown', 'mouseup']) document.addEventListener(type, (event) => {"
      "  const seen = JSON.parse(sessionStorage.getItem('seen') || '[]');"
      "  seen.push({page, type: event.type, target: event.target.id || event.target.tagName,"
      "    button: event.button, buttons: event.buttons, detail: event.detail,"
      "    at: [event.x, event.y, event.clientX, event.clientY, event.pageX, event.pageY, event.layerX,"
      "         event.layerY], screen: [event.screenX, event.screenY],"
      "    keys: [event.ctrlKey, event.metaKey, event.shiftKey, event.altKey],"
      "    flags: [event.bubbles, event.cancelable, event.composed]});"
      "  sessionStorage.setItem('seen', JSON.stringify(seen));" +
      (cancel ? std::string("  if (type === 'mouseup') event.preventDefault();") : std::string()) +
      "});</script>");
}

class MouseButtons : public ShellTest {
 protected:
  WebKitWebView* view() { return static_cast<WebKitWebView*>(app().webview("main")->native_handle()); }

  // A button event as the windowing system would deliver it to the web view.
  void send(GdkEventType type, guint button, double x, double y, guint state = 0) {
    GtkWidget* widget = GTK_WIDGET(view());
    GdkEvent* event = gdk_event_new(type);
    // The event owns a reference to its window, which gdk_event_free drops; without the extra
    // reference here the widget's own one would be lost.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.state = state;
    event->button.button = button;
    // An event made with gdk_event_new has no device, so the seat's pointer is attached before
    // delivery.
    gdk_event_set_device(event,
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget))));
    // Delivery is synchronous and bypasses the display's event queue, so successive calls reach
    // the widget in the order they are written.
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }

  void click(guint button, double x, double y) {
    send(GDK_BUTTON_PRESS, button, x, y);
    send(GDK_BUTTON_RELEASE, button, x, y);
  }

  // The events the pages recorded, once there are `count` of them.
  Json seen(std::size_t count) {
    // Waits for at least `count` events but returns the whole list, so callers compare the size as
    // well to catch extra ones. A failed script is reported without stopping the test; the
    // caller's size assertion does that.
    auto result =
        run_js("await window.__until(() => JSON.parse(sessionStorage.getItem('seen') || '[]').length >= " +
               std::to_string(count) + "); return JSON.parse(sessionStorage.getItem('seen'));");
    EXPECT_TRUE(result.ok) << result.error;
    return result.value;
  }

  bool wait_for_address(const std::string& address) {
    // The address can change before the page has finished loading, so both are checked; the URI is
    // null while nothing has been loaded.
    return wait_until([&] {
      const char* uri = webkit_web_view_get_uri(view());
      return uri && address == uri && !webkit_web_view_is_loading(view());
    });
  }

  // Where the page's screen coordinates start.
  std::pair<int, int> window_origin() {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view()))), &x, &y);
    return {x, y};
  }
};

TEST_F(MouseButtons, BackAndForwardButtonsMoveThroughTheHistory) {
  start(recording_page("first", false));
  server().add("/second", recording_page("second", false));
  app().webview("main")->load(server().url("/second"));
  ASSERT_TRUE(wait_for_address(server().url("/second")));

  // The back click is made on the second page and the forward click on the first, so the list
  // holds two events from each, in that order.
  click(8, 150, 40);
  ASSERT_TRUE(wait_for_address(server().url("/")));
  click(9, 20, 30);
  ASSERT_TRUE(wait_for_address(server().url("/second")));

  auto events = seen(4);
  ASSERT_EQ(events.size(), 4u) << events;
  struct Expected {
    const char* page;
    const char* type;
    int button;
    int buttons;
    const char* target;
  };
  // GDK buttons 8 and 9 become DOM buttons 3 and 4, whose bits in `buttons` are 1 << 3 = 8 and 1
  // << 4 = 16. A release no longer counts its own button, hence 0.
  const Expected expected[] = {
      {"second", "mousedown", 3, 8, "right"},
      {"second", "mouseup", 3, 0, "right"},
      {"first", "mousedown", 4, 16, "left"},
      {"first", "mouseup", 4, 0, "left"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(events[i]["page"], e.page) << i;
    EXPECT_EQ(events[i]["type"], e.type) << i;
    EXPECT_EQ(events[i]["button"], e.button) << i;
    EXPECT_EQ(events[i]["buttons"], e.buttons) << i;
    EXPECT_EQ(events[i]["target"], e.target) << i;
    EXPECT_EQ(events[i]["detail"], 1) << i;
    EXPECT_EQ(events[i]["flags"], Json::array({true, true, true})) << i;
  }
}

TEST_F(MouseButtons, EventsCarryPositionModifiersAndHeldButtons) {
  // The page cancels its mouseups, so neither release navigates away in the middle of the
  // sequence.
  start(recording_page("cancelling", true));
  webkit_web_view_set_zoom_level(view(), 2.0);
  auto [origin_x, origin_y] = window_origin();

  // Window coordinates are divided by the zoom level: (240, 60) is (120, 30) in the page.
  send(GDK_BUTTON_PRESS, 8, 240, 60, GDK_BUTTON1_MASK | GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // GDK's state has no mask for buttons 8 and 9, so their bits must carry over from earlier
  // events. Here button 3 gives 2, the still held back button 8 and the new press 16, together 26.
  // The next release drops 16 and has the middle button's 4, leaving 4 + 8 = 12.
  send(GDK_BUTTON_PRESS, 9, 240, 60, GDK_BUTTON3_MASK | GDK_SUPER_MASK | GDK_MOD1_MASK);
  send(GDK_BUTTON_RELEASE, 9, 240, 60, GDK_BUTTON2_MASK);
  send(GDK_BUTTON_RELEASE, 8, 40, 20);
  auto events = seen(4);
  ASSERT_EQ(events.size(), 4u) << events;

  struct Expected {
    const char* type;
    int button;
    int buttons;
    int detail;
    double x;
    double y;
    Json keys;
    const char* target;
  };
  // Keys are in the order ctrl, meta, shift, alt, with Super read as meta and Mod1 as alt. The
  // last release at (40, 20) halves to (20, 10), which lies in `left`.
  const Expected expected[] = {
      {"mousedown", 3, 1 | 8, 1, 120, 30, Json::array({true, false, true, false}), "right"},
      {"mousedown", 4, 2 | 8 | 16, 1, 120, 30, Json::array({false, true, false, true}), "right"},
      {"mouseup", 4, 4 | 8, 1, 120, 30, Json::array({false, false, false, false}), "right"},
      {"mouseup", 3, 0, 1, 20, 10, Json::array({false, false, false, false}), "left"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(events[i]["type"], e.type) << i;
    EXPECT_EQ(events[i]["button"], e.button) << i;
    EXPECT_EQ(events[i]["buttons"], e.buttons) << i;
    EXPECT_EQ(events[i]["detail"], e.detail) << i;
    EXPECT_EQ(events[i]["at"], Json::array({e.x, e.y, e.x, e.y, e.x, e.y, e.x, e.y})) << i;
    // The offset from the window's origin is in page units too, so x is origin_x + 120 rather than
    // origin_x + 240.
    EXPECT_EQ(events[i]["screen"], Json::array({origin_x + e.x, origin_y + e.y})) << i;
    EXPECT_EQ(events[i]["keys"], e.keys) << i;
    EXPECT_EQ(events[i]["target"], e.target) << i;
  }
}

TEST_F(MouseButtons, APageThatCancelsTheMouseupStays) {
  start(recording_page("first", false));
  server().add("/cancelling", recording_page("cancelling", true));
  app().webview("main")->load(server().url("/cancelling"));
  ASSERT_TRUE(wait_for_address(server().url("/cancelling")));

  click(8, 10, 10);
  auto events = seen(2);
  ASSERT_EQ(events.size(), 2u) << events;
  EXPECT_EQ(events[1]["type"], "mouseup");
  // Anything the back button started would have begun by the time a later script ran.
  pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), server().url("/cancelling"));
  // A back entry still exists, so the page stayed because of the cancelled mouseup and not for
  // want of history.
  EXPECT_TRUE(webkit_web_view_can_go_back(view()));
}

// Real presses of the seat's pointer: quick presses of one button make the toolkit add double-
// and triple-press events of its own, which are no presses of their own.
TEST_F(MouseButtons, QuickPressesAreOneMousedownEachCountingTheirClicks) {
  start(recording_page("clicks", true));
  GtkWidget* widget = GTK_WIDGET(view());
  // The pointer can hit the widget only once its window is on screen.
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(widget); }));
  for (int button : {8, 9}) {
    SCOPED_TRACE(button);
    // Emptied for each button, so the six events counted below belong to this round alone.
    ASSERT_TRUE(run_js("sessionStorage.removeItem('seen'); return true;").ok);
    ASSERT_TRUE(click_at(widget, 150, 40, button, 3));
    auto events = seen(6);
    // A few more page scripts' time for any press that should not be there.
    pump_for(std::chrono::milliseconds(300));
    // Read again after the pause: the first read could return before a surplus event had been
    // recorded.
    events = seen(6);
    ASSERT_EQ(events.size(), 6u) << events;
    int previous = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i]["type"], i % 2 == 0 ? "mousedown" : "mouseup") << i;
      EXPECT_EQ(events[i]["button"], button == 8 ? 3 : 4) << i;
      EXPECT_EQ(events[i]["target"], "right") << i;
      // Odd entries are releases, which repeat the click count of the press just before them.
      if (i % 2 == 1) {
        EXPECT_EQ(events[i]["detail"], events[i - 1]["detail"]) << i;
        continue;
      }
      // Counted on from the press before, or from 1 when the machine was too slow for a double press.
      int detail = events[i]["detail"].get<int>();
      // Three quick presses give 1, 2, 3; a slow machine may give 1, 2, 1. With `previous`
      // starting at 0, the first press must be 1.
      EXPECT_TRUE(detail == 1 || detail == previous + 1) << i << ": " << detail;
      previous = detail;
    }
  }
}

}  // namespace
}  // namespace veltrane::testing
