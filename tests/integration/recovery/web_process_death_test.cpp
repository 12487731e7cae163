#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
  timing.stays_alive = std::chrono::hours(1);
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

// What the web view went through while a page died at every commit: each commit (the app or the
// shell's page), and each start of a load of the app, with its time.
struct CrashLoop {
  using Clock = std::chrono::steady_clock;
  struct Step {
    char what;  // 'A': the app committed, 'P': the shell's page committed, 's': a load of the app started
    Clock::time_point at;
  };
  std::string app;
  int pages_before_stopping = 0;
  bool killing = false;
  std::vector<Step> steps;

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<CrashLoop*>(data);
    std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    if (event == WEBKIT_LOAD_STARTED && uri == self->app) self->steps.push_back({'s', Clock::now()});
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (uri == self->app) {
      self->steps.push_back({'A', Clock::now()});
      if (self->killing)
        for (pid_t pid : web_processes()) kill(pid, SIGKILL);
    } else if (uri == "shell-recovery://localhost/") {
      self->steps.push_back({'P', Clock::now()});
      if (self->killing && --self->pages_before_stopping == 0) self->killing = false;
    }
  }

  std::string commits() const {
    std::string letters;
    for (const auto& step : steps)
      if (step.what != 's') letters += step.what;
    return letters;
  }

  // From each commit of the shell's page to the next start of a load of the app.
  std::vector<std::chrono::milliseconds> waits() const {
    std::vector<std::chrono::milliseconds> found;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].what != 'P') continue;
      for (std::size_t j = i + 1; j < steps.size(); ++j)
        if (steps[j].what == 's') {
          found.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(steps[j].at - steps[i].at));
          break;
        }
    }
    return found;
  }
};

// After a run of deaths, a retry that commits and dies at once goes straight back to the shell's
// page, and each retry waits longer, up to the longest wait. Only content that stays up makes the
// next death a plain reload again.
TEST_F(WebProcessDeath, APageThatKeepsDyingIsRetriedAtGrowingIntervals) {
  RecoveryTiming timing;
  timing.first_retry = 400ms;
  timing.longest_retry = 1600ms;
  timing.stays_alive = 10000ms;
  start_hosted(timing);
  CrashLoop loop;
  loop.app = port.url();
  loop.pages_before_stopping = 5;
  g_signal_connect(view, "load-changed", G_CALLBACK(CrashLoop::on_load_changed), &loop);
  loop.killing = true;
  webkit_web_view_reload(view);
  ASSERT_TRUE(wait_until([&] { return !loop.killing; }, 180000ms)) << loop.commits();

  // Three deaths in a row, then one commit of the app between two of the shell's pages.
  EXPECT_EQ(loop.commits().substr(0, 12), "AAAPAPAPAPAP");
  auto waits = loop.waits();
  const std::chrono::milliseconds expected[] = {400ms, 800ms, 1600ms, 1600ms};
  ASSERT_GE(waits.size(), std::size(expected)) << loop.commits();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    // A timer may round down by a millisecond or so; never by a tenth.
    EXPECT_GE(waits[i], expected[i] * 9 / 10);
  }

  // The last retry brings the app; once it has stayed up, a death reloads it at once again.
  ASSERT_TRUE(showing(port.url())) << uri();
  pump_for(timing.stays_alive + 1000ms);
  mark_document();
  int pages = static_cast<int>(std::ranges::count(loop.commits(), 'P'));
  kill_page_process();
  ASSERT_TRUE(new_document_loaded()) << uri();
  EXPECT_EQ(std::ranges::count(loop.commits(), 'P'), pages);
  EXPECT_TRUE(invoke("plugin:app|version").ok);
}

// Reloads and navigations keep the page's resources (the table lives with the web view); the end
// of the web process empties it, since no page is left that could name the ids.
TEST_F(WebProcessDeath, OnlyTheEndOfTheWebProcessReleasesThePagesResources) {
  start_hosted(RecoveryTiming{});
  auto held = run_js(R"(
    const shell = window.__SHELL_INTERNALS__;
    const image = await shell.invoke('plugin:image|new', {rgba: [1, 2, 3, 4], width: 1, height: 1});
    const [menu] = await shell.invoke('plugin:menu|create_default');
    const items = await shell.invoke('plugin:menu|items', {rid: menu, kind: 'Menu'});
    return {image, menu, item: items[0][0]};)");
  ASSERT_TRUE(held.ok) << held.error;
  auto& resources = app().webview("main")->resources();
  std::size_t holding = resources.size();
  ASSERT_GE(holding, 3u);
  // Each id as the page asks about it, and the text it hears once the id is gone.
  auto answers = [&](const Json& ids) {
    std::string image = ids["image"].dump(), menu = ids["menu"].dump(), item = ids["item"].dump();
    std::vector<JsResult> results;
    results.push_back(invoke("plugin:image|size", Json{{"rid", ids["image"]}}));
    results.push_back(invoke("plugin:menu|items", Json{{"rid", ids["menu"]}, {"kind", "Menu"}}));
    results.push_back(invoke("plugin:menu|text", Json{{"rid", ids["item"]}, {"kind", "Submenu"}}));
    return std::make_pair(results, std::vector<std::string>{"The resource id " + image + " is invalid.",
                                                            "The resource id " + menu + " is invalid.",
                                                            "The resource id " + item + " is invalid."});
  };

  struct Step {
    const char* name;
    std::function<void()> end_document;
    bool kept;
  } steps[] = {
      {"reload", [&] { run_js("setTimeout(() => location.reload(), 0); return null;"); }, true},
      {"navigation", [&] { run_js("setTimeout(() => { location.href = '/next'; }, 0); return null;"); },
       true},
      {"web process killed", [&] { kill_page_process(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    mark_document();
    step.end_document();
    ASSERT_TRUE(wait_until(
        [&] {
          return !webkit_web_view_is_loading(view) &&
                 run_js("return window.oldDocument === undefined && !!window.__SHELL_INTERNALS__;").value ==
                     Json(true);
        },
        60000ms));
    EXPECT_EQ(resources.size(), step.kept ? holding : 0u);
    auto [results, gone] = answers(held.value);
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (step.kept) {
        EXPECT_TRUE(results[i].ok) << i << ": " << results[i].error;
      } else {
        EXPECT_FALSE(results[i].ok) << i;
        EXPECT_EQ(results[i].error, Json(gone[i])) << i;
      }
    }
    // Asking for a menu's items enters them into the table once more.
    holding = resources.size();
  }
  // The next document holds its own.
  auto fresh = invoke("plugin:image|new", Json{{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  ASSERT_TRUE(fresh.ok) << fresh.error;
  EXPECT_TRUE(invoke("plugin:image|size", Json{{"rid", fresh.value}}).ok);
}

}  // namespace
}  // namespace veltrane::testing
