#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "settings/app_settings.h"
#include "shell/application.h"
#include "support/json.h"

namespace veltrane::testing {

// An HTTP server on 127.0.0.1 with a port of its own, serving fixed pages from the main loop.
class PageServer {
 public:
  PageServer();
  ~PageServer();

  void add(std::string path, std::string body, std::string content_type = "text/html",
           std::vector<std::pair<std::string, std::string>> headers = {}, unsigned status = 200);
  // Answers `path` with a 303 to `location`, whatever the method.
  void redirect(std::string path, std::string location);
  // "http://127.0.0.1:<port>" + path
  std::string url(std::string_view path = "/") const;
  int port() const { return m_port; }

 private:
  struct Page {
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned status = 200;
  };
  void* m_server = nullptr;  // SoupServer
  int m_port = 0;
  std::map<std::string, Page, std::less<>> m_pages;
};

// How many times longer than in the optimised build every wait of a test may take: the sanitizer
// stage sets VELTRANE_TEST_DEADLINE_SCALE (a whole number, at least 1) for builds that run
// several times slower. Deadlines guard against hangs; they never measure speed.
int deadline_scale();
std::chrono::milliseconds scaled(std::chrono::milliseconds deadline);

// Counts the requests of the "ipc" scheme that the engine starts for a web view's page from now
// on: which transport calls took, seen from outside the page.
class SchemeRequests {
 public:
  explicit SchemeRequests(void* native_webview);
  ~SchemeRequests();
  SchemeRequests(const SchemeRequests&) = delete;
  SchemeRequests& operator=(const SchemeRequests&) = delete;

  int count() const { return *m_count; }
  void reset() { *m_count = 0; }

 private:
  void* m_view = nullptr;  // WebKitWebView, weakly
  unsigned long m_handler = 0;
  std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

// True when the test runs on a Wayland compositor (tests/with-wayland.sh), false on X11.
bool on_wayland();

// Skips the rest of a case on Wayland, for what only X11 lets a test do or see.
#define VELTRANE_X11_ONLY(reason)           \
  if (!::veltrane::testing::on_wayland()) { \
  } else                                    \
    GTEST_SKIP() << "X11 only: " << (reason)

// Every warning and critical the toolkit logs from the first call on (and still writes out).
std::vector<std::string>& toolkit_warnings();

// True when the test can act as a user with a pointer and a keyboard: on X11, and on Wayland when
// the compositor has a seat (tests/with-wayland.sh with COMPOSITOR=sway).
bool has_seat();

// Where the seat's pointer goes for the point `x`, `y` of `widget` (its own logical pixels): on
// the screen in device pixels (X11), or in sway's layout (for a widget of a toplevel window: a
// client does not learn where its popups are).
bool screen_point(GtkWidget* widget, int& x, int& y);
// Moves the seat's pointer to such a point, where the surface under it receives it.
bool move_pointer(int x, int y);
// On sway: where `window`'s frame (no shadow) lies in sway's layout, and the layout's whole box.
bool sway_layout_rect(GtkWindow* window, GdkRectangle& frame, GdkRectangle& layout);

// Skips the rest of a case when there is no seat to act with.
#define VELTRANE_NEEDS_SEAT()            \
  if (::veltrane::testing::has_seat()) { \
  } else                                 \
    GTEST_SKIP() << "needs a seat, which weston's headless compositor lacks"

// What a page script gave back: its value, or the value it threw or rejected with.
struct JsResult {
  bool ok = false;
  Json value;  // ok
  Json error;  // !ok: the thrown value (a string for every bridge failure)
};

// Runs the real application in-process: its main window loads a page served on loopback, and
// tests run page code in it. Every wait has a deadline, so a hang fails one case only.
class ShellTest : public ::testing::Test {
 protected:
  using SettingsTweak = std::function<void(AppSettings&)>;

  static constexpr std::chrono::milliseconds kDeadline{15000};

  void TearDown() override;

  // Serves `html` at "/" and starts the application with the main window loading it.
  void start(std::string html = "<!doctype html><title>test page</title><p>test</p>",
             SettingsTweak tweak = {});

  // Drives the main loop until `done` holds; false when the deadline (scaled) passed first.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline);
  // Drives the main loop for `duration`.
  void pump_for(std::chrono::milliseconds duration);
  // Runs a program (looked up in PATH) to its end while the main loop keeps going.
  bool run_program(std::vector<std::string> argv);
  // Real input through the display server or the compositor's seat, as a user gives it.
  // Moves the pointer to `x`, `y` of `widget` (its own coordinates, in logical pixels) once it is
  // mapped, and clicks `button` there `count` times.
  bool click_at(GtkWidget* widget, int x, int y, int button = 1, int count = 1);
  // A click in the middle of `widget` once it has a size.
  bool click(GtkWidget* widget, int button = 1);
  // The first button pressed at `x`, `y` of `widget` and held; the pointer that carries a drag
  // begun by that press moved to `x`, `y` of `widget`; the button released.
  bool press_at(GtkWidget* widget, int x, int y);
  bool drag_pointer_to(GtkWidget* widget, int x, int y);
  bool release();
  // Gives `window` the keyboard focus and presses `keys` ("ctrl+shift+k": modifiers, then a key
  // symbol name) on the keyboard.
  bool press_keys(GtkWindow* window, const std::string& keys);
  // Asks the window manager or the compositor to close `window`, as its close button would.
  bool request_close(GtkWindow* window);
  // Waits until the web view finished loading its current page.
  bool wait_for_load(const std::string& webview_label = "main");

  // Runs `body` as the body of an async function in the web view's page; the deadline is scaled.
  JsResult run_js(std::string_view body, const std::string& webview_label = "main",
                  std::chrono::milliseconds deadline = kDeadline);
  // __SHELL_INTERNALS__.invoke(command, args) in the page.
  JsResult invoke(std::string_view command, const Json& args = Json::object(),
                  const std::string& webview_label = "main");

  // Takes over an application that the test built itself.
  void adopt(std::unique_ptr<Application> app) { m_app = std::move(app); }

  Application& app() { return *m_app; }
  PageServer& server() { return m_server; }

 private:
  // Moves the pointer to `x`, `y` of `widget` once it is mapped, and waits until it is there.
  bool point_at(GtkWidget* widget, int x, int y);

  PageServer m_server;
  std::unique_ptr<Application> m_app;
};

}  // namespace veltrane::testing
