#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "recovery_fixture.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// Retries far enough apart that the shell's page finishes loading between two of them, even on
// a loaded machine under the sanitizers; a test that samples it then always sees it standing.
RecoveryTiming quick_retries() {
  RecoveryTiming timing;
  timing.load_timeout = 1500ms;
  timing.first_retry = 1000ms;
  timing.longest_retry = 2000ms;
  return timing;
}

RecoveryTiming no_automatic_retries() {
  RecoveryTiming timing;
  timing.first_retry = std::chrono::hours(1);
  timing.longest_retry = std::chrono::hours(1);
  return timing;
}

using UnreachableApp = RecoveryTest;

// Each way of failing puts the shell's page up, and the app comes as soon as it answers.
TEST_F(UnreachableApp, EachFailureShowsTheShellsPageAndTheAppLoadsWhenItAnswers) {
  struct Case {
    const char* name;
    std::string scheme;
    unsigned failing_status;  // 0: nothing answers over HTTP
    bool silent;              // takes connections and never answers
  };
  const Case cases[] = {
      {"nothing listening", "http", 0, false},
      {"server failure", "http", 503, false},
      {"accepts and never answers", "http", 0, true},
      {"TLS that fails", "https", 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SparePort port;
    std::string address = c.scheme + "://127.0.0.1:" + std::to_string(port.port()) + "/";
    std::optional<FixedServer> server;
    if (c.failing_status || c.silent)
      server.emplace(port.port(), c.silent ? FixedServer::kNeverAnswer : c.failing_status,
                     "<p id=hosted>server page</p>");
    start_at(address, quick_retries());
    ASSERT_TRUE(showing_recovery_page()) << uri();
    auto shown = run_js(
        "return [document.querySelector('h1').textContent, document.querySelector('.sentence').textContent,"
        " document.querySelector('#try-again').textContent, document.querySelector('#try-again').href,"
        " document.querySelector('.address').textContent, document.querySelector('img').src.slice(0, 22),"
        " document.querySelector('#hosted') === null]");
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_EQ(
        shown.value,
        Json::array({"Veltrane", "Veltrane could not connect to its service and will keep trying on its own.",
                     "Try again", address, address, "data:image/png;base64,", true}));
    if (c.scheme == "https") {
      // An HTTPS app is never served here: the page stays, without a way past the failure.
      EXPECT_EQ(run_js("return document.querySelectorAll('a, button, form').length;").value, Json(1));
      adopt(nullptr);
      continue;
    }
    if (server)
      server->answer(200, kHostedPage);
    else
      server.emplace(port.port(), 200, kHostedPage);
    ASSERT_TRUE(showing(address)) << uri();
    auto version = invoke("plugin:app|version");
    EXPECT_TRUE(version.ok) << version.error;
    EXPECT_EQ(version.value, Json("2.3.0"));
    adopt(nullptr);
  }
}

// The page gets no bridge and no answer from either transport, even with the real key.
TEST_F(UnreachableApp, TheShellsPageHasNoCommandAccess) {
  SparePort port;
  start_at(port.url(), no_automatic_retries());
  ASSERT_TRUE(showing_recovery_page()) << uri();
  auto globals = run_js(
      "return [typeof window.__SHELL_INTERNALS__, typeof window.ipc, typeof "
      "window.__SHELL_EVENT_PLUGIN_INTERNALS__,"
      " document.documentElement.outerHTML.includes(" +
      Json(app().invoke_key()).dump() + ")]");
  ASSERT_TRUE(globals.ok) << globals.error;
  EXPECT_EQ(globals.value, Json::array({"undefined", "undefined", "undefined", false}));

  const std::string key = Json(app().invoke_key()).dump();
  auto scheme = run_js(
      "try { const response = await fetch('ipc://localhost/plugin%3Aapp%7Cversion', {method: 'POST', body: "
      "'{}',"
      " headers: {'Content-Type': 'application/json', 'Shell-Invoke-Key': " +
      key +
      ", 'Shell-Callback': '1', 'Shell-Error': '2'}});"
      " return [response.status, response.headers.get('Shell-Response'), await response.text()]; }"
      " catch (error) { return 'failed'; }");
  ASSERT_TRUE(scheme.ok) << scheme.error;
  EXPECT_NE(scheme.value, Json::array({200, "ok", "\"2.3.0\""}));

  // The message channel answers through the bridge's callback runner; the test stands in for it.
  auto message = run_js(
      "return await new Promise(resolve => {"
      " window.__SHELL_INTERNALS__ = {runCallback: (id, value) => resolve([id, value])};"
      " window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({cmd: 'plugin:app|version', callback: "
      "71,"
      " error: 72, payload: {}, options: {}, __SHELL_INVOKE_KEY__: " +
      key + "})); });");
  ASSERT_TRUE(message.ok) << message.error;
  EXPECT_EQ(message.value, Json::array({72, "Command plugin:app|version not allowed by ACL"}));
}

// The hosted page can neither show the shell's page nor load anything from its scheme.
TEST_F(UnreachableApp, AHostedPageCannotReachTheShellsPage) {
  SparePort port;
  FixedServer hosted(port.port(), 200, kHostedPage);
  start_at(port.url(), no_automatic_retries());
  ASSERT_TRUE(showing(port.url())) << uri();
  auto fetched = run_js(
      "try { await fetch('shell-recovery://localhost/'); return 'fetched'; } catch (error) { return "
      "'failed'; }");
  EXPECT_EQ(fetched.value, Json("failed"));
  auto navigated = run_js("location.href = 'shell-recovery://localhost/'; return null;");
  EXPECT_TRUE(navigated.ok) << navigated.error;
  pump_for(500ms);
  EXPECT_TRUE(showing(port.url())) << uri();
  EXPECT_TRUE(invoke("plugin:app|version").ok);
}

// A real click on "Try again" loads the app once it answers, without waiting for a retry.
TEST_F(UnreachableApp, TryAgainLoadsTheAppWhenClicked) {
  SparePort port;
  start_at(port.url(), no_automatic_retries());
  ASSERT_TRUE(showing_recovery_page()) << uri();
  FixedServer hosted(port.port(), 200, kHostedPage);
  pump_for(300ms);
  ASSERT_TRUE(showing_recovery_page()) << "no retry was due yet";
  auto box = run_js(
      "const r = document.querySelector('#try-again').getBoundingClientRect();"
      " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
  ASSERT_TRUE(box.ok) << box.error;
  // The button, by a real click.
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  ASSERT_TRUE(click_at(view, box.value[0].get<int>(), box.value[1].get<int>()));
  ASSERT_TRUE(showing(port.url())) << uri();
  EXPECT_TRUE(invoke("plugin:app|version").ok);
}

}  // namespace
}  // namespace veltrane::testing
