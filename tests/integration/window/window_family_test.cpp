// The window and webview families as the page sees them, checked against what GTK and the window
// manager report for the real window.
#include <chrono>
#include <memory>

#include <gtk/gtk.h>

#include "shell/webview.h"
#include "shell/window.h"
#include "window/window_test.h"

namespace veltrane::testing {
namespace {

// Pairs with the base's call(): error_of is for commands that must be refused, call() for those
// that must succeed. Both record a failed expectation and carry on, so one wrong answer does not
// end the test.
class WindowFamily : public WindowTest {
 protected:
  std::string error_of(std::string_view command, const Json& args = Json::object()) {
    auto result = invoke(command, args);
    EXPECT_FALSE(result.ok) << command << " answered " << result.value;
    // A text error comes back bare, without JSON quotes, so tests can compare it with a plain
    // literal. An error of another shape is returned as its JSON text.
    return result.error.is_string() ? result.error.get<std::string>() : result.error.dump();
  }

  bool maximized() { return gtk_window_is_maximized(native()); }
};

TEST_F(WindowFamily, GettersReportTheNativeWindow) {
  VELTRANE_X11_ONLY("compares with the X server's window origin, frame extents and pointer");
  start();
  // The values below hold only once the window manager has framed and focused the window; read
  // earlier, the frame extents and is_focused could still change between the native reading and
  // the command.
  settle();
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(native()));
  int inner_x, inner_y;
  gdk_window_get_origin(surface, &inner_x, &inner_y);
  GdkRectangle frame;
  // The origin above belongs to the client area, while the frame extents include the window
  // manager's title bar and borders. Inner and outer answers are therefore checked against
  // different native readings.
  gdk_window_get_frame_extents(surface, &frame);

  EXPECT_EQ(call("plugin:window|title"), "Veltrane - AI Protection");
  EXPECT_EQ(call("plugin:window|scale_factor"), 1.0);
  EXPECT_EQ(call("plugin:window|inner_size"), extent(1280, 850));
  EXPECT_EQ(call("plugin:window|inner_position"), point(inner_x, inner_y));
  EXPECT_EQ(call("plugin:window|outer_position"), point(frame.x, frame.y));
  EXPECT_EQ(call("plugin:window|outer_size"), extent(frame.width, frame.height));

  struct Flag {
    const char* command;
    bool expected;
  };
  const Flag flags[] = {
      {"is_fullscreen", false}, {"is_minimized", false},  {"is_maximized", false},
      {"is_focused", true},     {"is_decorated", true},   {"is_resizable", true},
      {"is_maximizable", true}, {"is_minimizable", true}, {"is_closable", true},
      {"is_visible", true},     {"is_enabled", true},     {"is_always_on_top", false},
  };
  // Only the last part of each key is in the table, so it also serves as the label that tells
  // which flag differed.
  for (const auto& flag : flags)
    EXPECT_EQ(call(std::string("plugin:window|") + flag.command), flag.expected) << flag.command;

  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  double cursor_x, cursor_y;
  gdk_device_get_position_double(pointer, nullptr, &cursor_x, &cursor_y);
  // Compared as exact doubles, so the pointer must stay still between GDK's reading and the
  // command's.
  EXPECT_EQ(call("plugin:window|cursor_position"), (Json{{"x", cursor_x}, {"y", cursor_y}}));
}

TEST_F(WindowFamily, ListsTheOneWindowAndWebview) {
  start();
  EXPECT_EQ(call("plugin:window|get_all_windows"), Json::array({"main"}));
  // Object.entries turns each record into a list of key and value pairs. Arrays compare in order,
  // so window_label coming before label is part of what is checked.
  auto records = run_js(
      "const list = await window.__SHELL_INTERNALS__.invoke('plugin:webview|get_all_webviews');"
      "return list.map((record) => Object.entries(record));");
  ASSERT_TRUE(records.ok) << records.error;
  EXPECT_EQ(records.value, Json::parse(R"([[["window_label", "main"], ["label", "main"]]])"));
}

TEST_F(WindowFamily, WebviewBoundsAreItsAllocationInTheClientArea) {
  start();
  settle();
  // Without a menu bar the web view fills the client area, whoever draws the title bar.
  for (const Json& args : {Json::object(), Json{{"label", "main"}}, Json{{"label", ""}}}) {
    EXPECT_EQ(call("plugin:webview|webview_position", args), point(0, 0)) << args;
    // A missing label and an empty one both have to reach the same web view as "main"; only a
    // label that names nothing, like "other" below, is an error.
    EXPECT_EQ(call("plugin:webview|webview_size", args), extent(1280, 850)) << args;
  }
  EXPECT_EQ(error_of("plugin:webview|webview_size", {{"label", "other"}}), "webview not found");
}

TEST_F(WindowFamily, MonitorRecordsFollowTheDisplay) {
  start();
  settle();
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(native())));
  GdkRectangle geometry, area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &area);
  const char* model = gdk_monitor_get_model(monitor);
  // Built from GDK's own readings, so the test does not depend on the size of the screen. A
  // monitor without a model must give a null name rather than an empty one.
  Json expected{
      {"name", model ? Json(model) : Json(nullptr)},
      {"size", extent(geometry.width, geometry.height)},
      {"position", point(geometry.x, geometry.y)},
      {"workArea", {{"position", point(area.x, area.y)}, {"size", extent(area.width, area.height)}}},
      {"scaleFactor", 1.0}};
  EXPECT_EQ(call("plugin:window|current_monitor"), expected);
  // Wayland names no primary monitor.
  EXPECT_EQ(call("plugin:window|primary_monitor"), on_wayland() ? Json(nullptr) : expected);
  // Exactly one record is expected, so the test needs a display with a single monitor.
  EXPECT_EQ(call("plugin:window|available_monitors"), Json::array({expected}));
  // The point mixes a fraction with a whole number, and both must be accepted as coordinates.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 10.7}, {"y", 20}}), expected);

  // The page sees the record's key order.
  auto keys = run_js(
      "const m = await window.__SHELL_INTERNALS__.invoke('plugin:window|current_monitor');"
      "return [Object.keys(m), Object.keys(m.workArea), Object.keys(m.size), Object.keys(m.position)];");
  ASSERT_TRUE(keys.ok) << keys.error;
  EXPECT_EQ(keys.value, Json::parse(R"([["name", "size", "position", "workArea", "scaleFactor"],
                                        ["position", "size"], ["width", "height"], ["x", "y"]])"));
}

TEST_F(WindowFamily, ToggleMaximizeTwiceMaximizesAndRestores) {
  start();
  settle();
  // The null reply says only that the request was taken. The window manager changes the state
  // later, hence the wait on GTK's flag before the command is asked about it.
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), nullptr);
  ASSERT_TRUE(wait_until([&] { return maximized(); }));
  // GTK's flag alone is too early for the second toggle. Once the page has drawn at another width
  // than 1280, the resize has gone all the way through and restoring starts from a finished
  // maximize.
  wait_for_page_width_other_than(1280);
  EXPECT_EQ(call("plugin:window|is_maximized"), true);
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize", {{"label", "main"}}), nullptr);
  ASSERT_TRUE(wait_until([&] { return !maximized(); }));
  EXPECT_EQ(call("plugin:window|is_maximized"), false);
}

TEST_F(WindowFamily, LabelsNameTheTargetExactly) {
  start();
  for (const Json& args :
       {Json::object(), Json{{"label", nullptr}}, Json{{"label", ""}}, Json{{"label", "main"}}})
    EXPECT_EQ(call("plugin:window|title", args), "Veltrane - AI Protection") << args;
  // Labels match by case, so "Main" is not "main". The same refusal is expected from a getter,
  // from theme and from a command that would change the window.
  EXPECT_EQ(error_of("plugin:window|title", {{"label", "Main"}}), "window not found");
  EXPECT_EQ(error_of("plugin:window|theme", {{"label", "Main"}}), "window not found");
  EXPECT_EQ(error_of("plugin:window|internal_toggle_maximize", {{"label", "Main"}}), "window not found");
  // A label of the wrong type is an argument error, not a failed lookup, and its text names the
  // command without the plugin prefix.
  EXPECT_EQ(error_of("plugin:window|title", {{"label", 5}}),
            "invalid args `label` for command `title`: invalid type: integer `5`, expected a string");
}

TEST_F(WindowFamily, ArgumentErrorsNameTheirKey) {
  start();
  struct Case {
    Json args;
    const char* error;
  };
  // Each case expects a single error, the first one met. Text is not converted to a number: "1"
  // for x is refused although it reads as one.
  const Case cases[] = {
      {{{"x", 1}},
       "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required key "
       "y"},
      {{{"y", 1}},
       "invalid args `x` for command `monitor_from_point`: command monitor_from_point missing required key "
       "x"},
      {{{"x", "1"}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", expected f64"},
      // The label is read before the point, and the point before the window is looked up.
      {{{"label", false}},
       "invalid args `label` for command `monitor_from_point`: invalid type: boolean `false`, expected a "
       "string"},
      {{{"label", "Main"}, {"x", 1}},
       "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required key "
       "y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of("plugin:window|monitor_from_point", c.args), c.error) << c.args;
}

TEST_F(WindowFamily, PointsOutsideEveryMonitorHaveNone) {
  start();
  // The monitor's right edge is outside it: x = 1920 has no monitor, while 1919.9 below still has
  // one. The 1e300 values do not fit an int and must give null too, not wrap round to a coordinate
  // on the screen.
  for (const Json& args : {Json{{"x", -5}, {"y", 10}}, Json{{"x", 1920}, {"y", 0}},
                           Json{{"x", 1e300}, {"y", 0}}, Json{{"x", 0}, {"y", -1e300}}})
    EXPECT_EQ(call("plugin:window|monitor_from_point", args), nullptr) << args;
  EXPECT_NE(call("plugin:window|monitor_from_point", {{"x", 1919.9}, {"y", 1079.9}}), nullptr);
}

TEST_F(WindowFamily, RefusedAndUnknownCommands) {
  start();
  struct Case {
    const char* command;
    const char* error;
  };
  // Two kinds of refusal, told apart by their text. The first three are stopped by the permission
  // check, which quotes the full key; the last three pass it and reach a family without such a
  // command, which quotes the bare name.
  const Case cases[] = {
      {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|start_dragging", "Command plugin:window|start_dragging not allowed by ACL"},
      {"plugin:webview|set_webview_zoom", "Command plugin:webview|set_webview_zoom not allowed by ACL"},
      {"plugin:window|activity_name", "Command activity_name not found"},
      {"plugin:window|scene_identifier", "Command scene_identifier not found"},
      {"plugin:webview|internal_toggle_devtools", "Command internal_toggle_devtools not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.command), c.error) << c.command;
}

}  // namespace
}  // namespace veltrane::testing
