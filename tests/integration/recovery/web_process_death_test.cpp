#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "recovery_fixture.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// The engine's web processes started by this test process.
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    pid_t parent = 0;
    if (!(stat >> pid >> name >> state >> parent) || parent != getpid()) continue;
    if (name == "(WebKitWebProces)") found.push_back(std::stoi(pid));
  }
  return found;
}

class WebProcessDeath : public RecoveryTest {
 protected:
  void start_hosted(RecoveryTiming timing) {
    start_at(port.url(), timing);
    ASSERT_TRUE(showing(port.url())) << uri();
    view = static_cast<WebKitWebView*>(app().webview("main")->native_handle());
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, int, gpointer data) { ++*static_cast<int*>(data); }),
                     &deaths);
  }

  // Kills the page's process as the kernel would and waits until the engine has noticed.
  void kill_page_process() {
    int before = deaths;
    std::vector<pid_t> pids;
    ASSERT_TRUE(wait_until([&] { return !(pids = web_processes()).empty(); }, 60000ms));
    for (pid_t pid : pids) kill(pid, SIGKILL);
    ASSERT_TRUE(wait_until([&] { return deaths > before; }, 60000ms));
  }

  // Marks the current document, then waits for one that has no mark: the app loaded anew.
  void mark_document() { ASSERT_TRUE(run_js("window.oldDocument = true; return null;").ok); }
  bool new_document_loaded() {
    return wait_until(
        [&] {
          return uri() == port.url() && !webkit_web_view_is_loading(view) &&
                 run_js("return window.oldDocument === undefined;").value == Json(true);
        },
        60000ms);
  }

  SparePort port;
  FixedServer hosted{port.port(), 200, kHostedPage};
  WebKitWebView* view = nullptr;
  int deaths = 0;
};

TEST_F(WebProcessDeath, TheAppIsReloadedAndAnswersCallsAgain) {
  start_hosted(RecoveryTiming{});
  mark_document();
  // A call still running when the process dies is answered into a document that is gone.
  run_js("window.__SHELL_INTERNALS__.invoke('plugin:app|version'); return null;");
  kill_page_process();
  ASSERT_TRUE(wait_until(
      [&] {
        return !webkit_web_view_is_loading(view) &&
               run_js("return window.oldDocument === undefined;").value == Json(true);
      },
      60000ms));
  EXPECT_EQ(uri(), port.url());
  auto version = invoke("plugin:app|version");
  EXPECT_TRUE(version.ok) << version.error;
  EXPECT_EQ(version.value, Json("2.3.0"));
}

TEST_F(WebProcessDeath, DeathsInARowShowTheShellsPageWhichBringsTheAppBack) {
  RecoveryTiming timing;
  timing.deaths_before_giving_up = 2;
  timing.death_window = std::chrono::hours(1);
  timing.first_retry = 500ms;
  start_hosted(timing);
  mark_document();
  kill_page_process();
  ASSERT_TRUE(new_document_loaded()) << "the first death reloads: " << uri();
  kill_page_process();
  ASSERT_TRUE(showing_recovery_page()) << uri();
  auto sentence = run_js("return document.querySelector('.sentence').textContent;");
  EXPECT_EQ(sentence.value,
            Json("Veltrane stopped working several times in a row and will try again on its own."));
  ASSERT_TRUE(showing(port.url())) << "the retry brings the app back";
  EXPECT_TRUE(invoke("plugin:app|version").ok);
}

}  // namespace
}  // namespace veltrane::testing
