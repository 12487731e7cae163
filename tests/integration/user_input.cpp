// Real input for the tests: under X11 through the X server's test extension (xdotool, wmctrl),
// under Wayland through the seat of the test's sway (swaymsg for the pointer and the close
// request, the seat's US keyboard from tests/wayland/virtual_keyboard.c for keys). Either way the toolkit
// receives the events as a user's.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "harness.h"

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
  if (!node) {
    ADD_FAILURE() << "sway does not list the window " << gtk_window_get_title(window);
    return false;
  }
  x += (*node)["rect"]["x"].get<int>() - (*node)["geometry"]["x"].get<int>();
  y += (*node)["rect"]["y"].get<int>() - (*node)["geometry"]["y"].get<int>();
  return true;
}

// The point `x`, `y` of `widget` on the screen (X11) or in sway's layout (for a widget of a
// toplevel window: a client does not learn where its popups are).
bool screen_point(GtkWidget* widget, int& x, int& y) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  x += origin_x + area.x;
  y += origin_y + area.y;
  if (on_sway()) return layout_point(GTK_WINDOW(gtk_widget_get_toplevel(widget)), x, y);
  // xdotool takes device pixels.
  const int scale = gtk_widget_get_scale_factor(widget);
  x *= scale;
  y *= scale;
  return true;
}

// Presses `keys` on the keyboard tests/with-wayland.sh put on sway's seat: it answers once sway
// has the presses.
bool press_on_seat_keyboard(const std::string& keys) {
  const char* path = std::getenv("VIRTUAL_KEYBOARD_SOCKET");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!path || std::strlen(path) >= sizeof address.sun_path) {
    ADD_FAILURE() << "no virtual keyboard on the seat";
    return false;
  }
  std::strcpy(address.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::string answer;
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = keys + "\n";
    if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
      for (char c; answer.find('\n') == std::string::npos && read(fd, &c, 1) == 1;) answer += c;
  }
  if (fd >= 0) close(fd);
  if (answer == "ok\n") return true;
  ADD_FAILURE() << "the virtual keyboard did not press " << keys << ": " << answer;
  return false;
}

}  // namespace

bool has_seat() {
  return !on_wayland() || on_sway();
}

bool ShellTest::click_at(GtkWidget* widget, int x, int y, int button, int count) {
  if (!wait_until([&] { return gtk_widget_get_mapped(widget); }) || !screen_point(widget, x, y)) return false;
  if (!on_sway())
    return run_now({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                    "--repeat", std::to_string(count), "--delay", "40", std::to_string(button)});
  // sway sends a pointer that was set into another surface there on a later move only, and
  // presses before that would go to the surface it left: set beside the point, then moved onto it.
  if (!run_now({"swaymsg", "seat seat0 cursor set " + std::to_string(x - 1) + " " + std::to_string(y - 1)}) ||
      !run_now({"swaymsg", "seat seat0 cursor move 1 1"}))
    return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GdkWindow* target = gdk_window_get_toplevel(gtk_widget_get_window(widget));
  if (!wait_until([&] {
        GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
        return under && gdk_window_get_toplevel(under) == target;
      }))
    return false;
  // One message, so the presses come as quickly as a user's double or triple click.
  std::string commands;
  const std::string name = "button" + std::to_string(button);
  for (int i = 0; i < count; ++i)
    commands += std::string(i ? ", " : "") + "seat seat0 cursor press " + name +
                ", seat seat0 cursor release " + name;
  return run_now({"swaymsg", commands});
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
