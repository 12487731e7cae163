// Real input for the tests: under X11 through the X server's test extension (xdotool, wmctrl),
// under Wayland through the seat of the test's sway (the pointer and the US keyboard of
// tests/wayland/ on its seat, swaymsg for the close request). Either way the toolkit receives the
// events as a user's.
#include <unistd.h>

#include <cstdlib>

#include "harness.h"
#include "seat_devices.h"

namespace veltrane::testing {
namespace {

bool on_sway() {
  return on_wayland() && std::getenv("SWAYSOCK");
}

// Runs a short program to its end without the main loop: the compositor answers it on its own.
bool run_now(const std::vector<std::string>& argv, std::string* out = nullptr) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  char* text = nullptr;
  int status = 0;
  GError* error = nullptr;
  bool ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &text,
                          nullptr, &status, &error);
  if (!ran) {
    ADD_FAILURE() << argv.front() << ": " << error->message;
    g_error_free(error);
    return false;
  }
  if (out) *out = text ? text : "";
  g_free(text);
  return g_spawn_check_wait_status(status, nullptr);
}

// The first window of this process with `title` in sway's tree, or null.
const Json* find_window(const Json& node, const std::string& title) {
  if (node.value("pid", 0) == getpid() && node.value("name", std::string()) == title) return &node;
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const Json& child : node[children])
        if (const Json* found = find_window(child, title)) return found;
  return nullptr;
}

// Where the point `x`, `y` of the toplevel's surface is in sway's layout: the window's place there,
// less the shadow the toolkit draws around it (the window geometry's offset in its surface).
bool layout_point(GtkWindow* window, int& x, int& y) {
  std::string tree;
  if (!run_now({"swaymsg", "-r", "-t", "get_tree"}, &tree)) return false;
  const Json parsed = Json::parse(tree, nullptr, false);
  const Json* node = find_window(parsed, gtk_window_get_title(window));
  if (!node) return false;
  x += (*node)["rect"]["x"].get<int>() - (*node)["geometry"]["x"].get<int>();
  y += (*node)["rect"]["y"].get<int>() - (*node)["geometry"]["y"].get<int>();
  return true;
}

// Whether the toolkit saw the seat's pointer come to the point `x`, `y` of `widget` (both taken in
// the surface of the widget's window).
bool pointer_on(GtkWidget* widget, int x, int y) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  GdkWindow* surface = gtk_widget_get_window(window);
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  int want_x = 0, want_y = 0, at_x = 0, at_y = 0;
  if (!under || gdk_window_get_toplevel(under) != surface ||
      !gtk_widget_translate_coordinates(widget, window, x, y, &want_x, &want_y))
    return false;
  gdk_window_get_device_position(surface, pointer, &at_x, &at_y, nullptr);
  return at_x == want_x && at_y == want_y;
}

// Moves sway's seat pointer to the point `x`, `y` of its layout, as a mouse moves it (the pointer
// is told the point in the layout's box, which sway's tree has at its root).
bool move_seat_pointer(int x, int y) {
  std::string tree;
  if (!run_now({"swaymsg", "-r", "-t", "get_tree"}, &tree)) return false;
  const Json box = Json::parse(tree, nullptr, false)["rect"];
  return tell_seat_pointer(
      {"move " + std::to_string(x - box["x"].get<int>()) + " " + std::to_string(y - box["y"].get<int>()) +
       " " + std::to_string(box["width"].get<int>()) + " " + std::to_string(box["height"].get<int>())});
}

}  // namespace

bool sway_layout_rect(GtkWindow* window, GdkRectangle& frame, GdkRectangle& layout) {
  std::string tree;
  if (!run_now({"swaymsg", "-r", "-t", "get_tree"}, &tree)) return false;
  const Json parsed = Json::parse(tree, nullptr, false);
  const Json* node = find_window(parsed, gtk_window_get_title(window));
  if (!node) return false;
  auto rect = [](const Json& r) {
    return GdkRectangle{r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(), r["height"].get<int>()};
  };
  frame = rect((*node)["rect"]);
  layout = rect(parsed["rect"]);
  return true;
}

bool move_pointer(int x, int y) {
  if (!on_sway()) return run_now({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
  return move_seat_pointer(x, y);
}

// The point `x`, `y` of `widget` on the screen (X11) or in sway's layout. A Wayland client learns
// where the compositor put its popup (a menu) relative to the window it opened from: the toolkit
// counts that place in the popup's origin, for the popup's content without the shadow around it.
bool screen_point(GtkWidget* widget, int& x, int& y) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  x += origin_x + area.x;
  y += origin_y + area.y;
  if (on_sway()) {
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
    if (GtkWidget* content_widget = gtk_bin_get_child(GTK_BIN(window));
        content_widget && gtk_window_get_window_type(window) == GTK_WINDOW_POPUP) {
      GtkAllocation content;
      gtk_widget_get_allocation(content_widget, &content);
      x -= content.x;
      y -= content.y;
      while (gtk_window_get_transient_for(window)) window = gtk_window_get_transient_for(window);
    }
    return layout_point(window, x, y);
  }
  // xdotool takes device pixels.
  const int scale = gtk_widget_get_scale_factor(widget);
  x *= scale;
  y *= scale;
  return true;
}

bool has_seat() {
  return !on_wayland() || on_sway();
}

bool ShellTest::point_at(GtkWidget* widget, int x, int y) {
  if (!wait_until([&] { return gtk_widget_get_mapped(widget); })) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GdkWindow* target = gdk_window_get_toplevel(gtk_widget_get_window(widget));
  auto over_target = [&] {
    GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
    return under && gdk_window_get_toplevel(under) == target;
  };
  // A window shown a moment ago may not be in its place yet: the pointer is moved again until
  // the toolkit sees it over the window. Each try comes from beside the point, as a compositor
  // tells a surface of a pointer that reached it only by a motion.
  const bool reached = wait_until([&] {
    int at_x = x, at_y = y;
    return screen_point(widget, at_x, at_y) && move_pointer(at_x - 1, at_y - 1) && move_pointer(at_x, at_y) &&
           wait_until(over_target, std::chrono::milliseconds(1000));
  });
  if (!reached)
    ADD_FAILURE() << "the pointer did not reach the window of "
                  << gtk_window_get_title(GTK_WINDOW(gtk_widget_get_toplevel(widget)));
  return reached;
}

bool ShellTest::click_at(GtkWidget* widget, int x, int y, int button, int count) {
  if (!on_sway())
    return point_at(widget, x, y) && run_now({"xdotool", "click", "--repeat", std::to_string(count),
                                              "--delay", "40", std::to_string(button)});
  if (!wait_until([&] { return gtk_widget_get_mapped(widget); })) return false;
  // A popup shown a moment ago may not be in its place yet: the pointer is moved again until the
  // toolkit sees it on the point.
  if (!wait_until([&] {
        int at_x = x, at_y = y;
        return screen_point(widget, at_x, at_y) && move_seat_pointer(at_x, at_y) &&
               wait_until([&] { return pointer_on(widget, x, y); }, std::chrono::milliseconds(1000));
      })) {
    ADD_FAILURE() << "the pointer did not come to " << x << ", " << y << " of a "
                  << G_OBJECT_TYPE_NAME(widget);
    return false;
  }
  // In one go, so the presses come as quickly as a user's double or triple click.
  std::vector<std::string> presses;
  for (int i = 0; i < count; ++i)
    presses.insert(presses.end(), {"press " + std::to_string(button), "release " + std::to_string(button)});
  return tell_seat_pointer(presses);
}

bool ShellTest::press_at(GtkWidget* widget, int x, int y) {
  if (!point_at(widget, x, y)) return false;
  if (!on_sway()) return run_now({"xdotool", "mousedown", "1"});
  return tell_seat_pointer({"press 1"});
}

bool ShellTest::drag_pointer_to(GtkWidget* widget, int x, int y) {
  return screen_point(widget, x, y) && move_pointer(x, y);
}

bool ShellTest::release() {
  if (!on_sway()) return run_now({"xdotool", "mouseup", "1"});
  return tell_seat_pointer({"release 1"});
}

bool ShellTest::click(GtkWidget* widget, int button) {
  GtkAllocation area{};
  if (!wait_until([&] {
        gtk_widget_get_allocation(widget, &area);
        return gtk_widget_get_mapped(widget) && area.width > 1 && area.height > 1;
      }))
    return false;
  return click_at(widget, area.width / 2, area.height / 2, button);
}

bool ShellTest::press_keys(GtkWindow* window, const std::string& keys) {
  if (!wait_until([&] { return gtk_window_is_active(window); }, std::chrono::milliseconds(3000))) {
    if (on_sway())
      run_now({"swaymsg", "[pid=" + std::to_string(getpid()) + " title=\"^" + gtk_window_get_title(window) +
                              "$\"] focus"});
    else
      run_program({"xdotool", "search", "--name", std::string("^") + gtk_window_get_title(window) + "$",
                   "windowactivate", "--sync"});
    if (!wait_until([&] { return gtk_window_is_active(window); })) return false;
  }
  // Sent to the focused window through the server: aimed at a window, xdotool would send
  // synthetic events, which the toolkit does not match against accelerators.
  if (!on_sway()) return run_program({"xdotool", "key", keys});
  return press_on_seat_keyboard(keys);
}

bool ShellTest::request_close(GtkWindow* window) {
  if (on_sway())
    return run_now({"swaymsg", "[pid=" + std::to_string(getpid()) + " title=\"^" +
                                   gtk_window_get_title(window) + "$\"] kill"});
  return run_program({"wmctrl", "-c", gtk_window_get_title(window)});
}

}  // namespace veltrane::testing
