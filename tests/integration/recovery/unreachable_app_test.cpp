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
  // The button, by a real click.
  ASSERT_TRUE(click_try_again());
  ASSERT_TRUE(showing(port.url())) << uri();
  EXPECT_TRUE(invoke("plugin:app|version").ok);
}

// Counts the commits of the shell's page in the main web view from now on.
void count_recovery_pages(WebKitWebView* view, int& count) {
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     const char* uri = webkit_web_view_get_uri(view);
                     if (event == WEBKIT_LOAD_COMMITTED && uri && g_str_has_prefix(uri, "shell-recovery:"))
                       ++*static_cast<int*>(data);
                   }),
                   &count);
}

// A main document whose response has come has started to arrive: the rest is waited for, however
// long after the load time-out it takes, whether the body is slow or the response waits for a
// decision (a handler asking the user, say).
TEST_F(UnreachableApp, ADocumentThatHasStartedToArriveIsWaitedFor) {
  struct Case {
    const char* name;
    std::string first;  // sent with the headers
    std::string rest;   // sent after four load time-outs
    bool held;          // the response waits four load time-outs for its decision
  };
  // The engine hands a response on once it holds the first 512 bytes of its body (or all of it):
  // headers alone are seen by the shell's own probe of the server.
  const std::string padding = "<!doctype html><!--" + std::string(1024, ' ') + "-->";
  const Case cases[] = {
      {"the rest of the body comes late", padding, "<title>hosted</title><p id=hosted>hosted app</p>", false},
      {"only the headers come at once", "", kHostedPage, false},
      {"the response waits for its decision", kHostedPage, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryTiming timing = no_automatic_retries();
    timing.load_timeout = 1500ms;
    SlowBodyServer slow(c.first, c.rest, timing.load_timeout * 4);
    start_at(slow.url(), timing);
    auto* view = static_cast<WebKitWebView*>(app().webview("main")->native_handle());
    int recovery_pages = 0;
    count_recovery_pages(view, recovery_pages);
    if (c.held) {
      g_signal_connect(view, "decide-policy",
                       G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer delay) -> gboolean {
                         if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                         g_timeout_add(
                             GPOINTER_TO_UINT(delay),
                             +[](gpointer decision) -> gboolean {
                               webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
                               g_object_unref(decision);
                               return G_SOURCE_REMOVE;
                             },
                             g_object_ref(decision));
                         return TRUE;
                       }),
                       GUINT_TO_POINTER(static_cast<guint>((timing.load_timeout * 4).count())));
      // The first load may have been answered already: this one is held for certain.
      webkit_web_view_reload(view);
    }
    ASSERT_TRUE(showing(slow.url())) << uri();
    EXPECT_EQ(run_js("return document.querySelector('#hosted').textContent;").value, Json("hosted app"));
    EXPECT_EQ(recovery_pages, 0);
    EXPECT_TRUE(invoke("plugin:app|version").ok);
    adopt(nullptr);
  }
}

// A page of another origin that fails, reached by the hosted page's own navigation, is not the
// app's failure: the shell's page says the page could not be opened, shows where it was, and its
// button leads back to the app.
TEST_F(UnreachableApp, AFailingPageElsewhereLeadsBackToTheApp) {
  struct Case {
    const char* name;
    unsigned status;  // 0: nothing listening
    bool silent;      // takes connections and never answers
  };
  const Case cases[] = {
      {"server failure", 503, false},
      {"nothing listening", 0, false},
      {"accepts and never answers", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SparePort app_port, elsewhere_port;
    FixedServer hosted(app_port.port(), 200, kHostedPage);
    std::optional<FixedServer> elsewhere;
    if (c.status || c.silent)
      elsewhere.emplace(elsewhere_port.port(), c.silent ? FixedServer::kNeverAnswer : c.status,
                        "<p>elsewhere</p>");
    RecoveryTiming timing = no_automatic_retries();
    timing.load_timeout = 1500ms;
    start_at(app_port.url(), timing);
    ASSERT_TRUE(showing(app_port.url())) << uri();
    ASSERT_TRUE(run_js("location.href = " + Json(elsewhere_port.url()).dump() + "; return null;").ok);
    ASSERT_TRUE(showing_recovery_page()) << uri();
    // The engine's request, and for a server that never answers the shell's probe of it.
    const int asked = elsewhere ? elsewhere->requests() : 0;
    if (elsewhere) {
      EXPECT_EQ(asked, c.silent ? 2 : 1);
    }
    auto shown = run_js(
        "return [document.querySelector('h1').textContent, document.querySelector('.sentence').textContent,"
        " document.querySelector('#try-again').textContent, document.querySelector('#try-again').href,"
        " document.querySelector('.address').textContent]");
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_EQ(shown.value,
              Json::array({"Veltrane",
                           "The page could not be opened. Veltrane will go back to its service on its own.",
                           "Back to Veltrane", app_port.url(), elsewhere_port.url()}));
    ASSERT_TRUE(click_try_again());
    ASSERT_TRUE(showing(app_port.url())) << uri();
    EXPECT_TRUE(invoke("plugin:app|version").ok);
    // Neither the button nor anything after it asks the other site again.
    if (elsewhere) {
      EXPECT_EQ(elsewhere->requests(), asked);
    }
    adopt(nullptr);
  }
}

// Every automatic retry after a failure elsewhere goes to the app's address, also while the app
// fails too, and the app comes back as soon as it answers.
TEST_F(UnreachableApp, RetriesAfterAFailureElsewhereGoToTheAppOnly) {
  SparePort app_port, elsewhere_port;
  FixedServer hosted(app_port.port(), 200, kHostedPage);
  FixedServer elsewhere(elsewhere_port.port(), 503, "<p>elsewhere</p>");
  start_at(app_port.url(), quick_retries());
  ASSERT_TRUE(showing(app_port.url())) << uri();
  hosted.answer(503, "<p>down</p>");
  int before = hosted.requests();
  ASSERT_TRUE(run_js("location.href = " + Json(elsewhere_port.url()).dump() + "; return null;").ok);
  ASSERT_TRUE(wait_until([&] { return hosted.requests() >= before + 3; }, 60000ms)) << "retries of the app";
  EXPECT_EQ(elsewhere.requests(), 1);
  hosted.answer(200, kHostedPage);
  ASSERT_TRUE(showing(app_port.url())) << uri();
  EXPECT_TRUE(invoke("plugin:app|version").ok);
  EXPECT_EQ(elsewhere.requests(), 1);
}

}  // namespace
}  // namespace veltrane::testing
