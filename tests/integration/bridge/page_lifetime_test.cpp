/*
 * Drives a real WebKit page to check how the native bridge behaves when the document changes: a
 * load of another origin, a child frame, and reloads with a channel open or calls in flight. The
 * tests start the shell on a local page, act from page script or native code, and then read the
 * outcome back with page script. Callbacks and window variables belong to one document, so what
 * must outlast a reload is kept natively or in sessionStorage.
 */
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge/listener_registry.h"
#include "bridge/page_channel.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using PageLifetime = ShellTest;

TEST_F(PageLifetime, ARemotePageIsRefusedEverythingButTheChannelFetch) {
  start(test_page("<p>local</p>"));
  PageServer remote;
  remote.add("/", test_page("<p>remote</p>"));
  app().webview("main")->load(remote.url("/"));
  ASSERT_TRUE(wait_for_load());
  // Without this check the refusals below could come from the wrong document.
  ASSERT_EQ(run_js("return location.href;").value, remote.url("/"));

  EXPECT_EQ(invoke("plugin:app|version").error, "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(invoke("plugin:window|title").error, "Command plugin:window|title not allowed by ACL");
  EXPECT_EQ(invoke("hello").error, "Command hello not allowed by ACL");
  // This error comes from the command, not the ACL: the call was let through and failed only for
  // want of its header.
  EXPECT_EQ(invoke("plugin:__SHELL_CHANNEL__|fetch").error, "missing channel id header");
}

TEST_F(PageLifetime, FramesGetNoBridge) {
  // A srcdoc frame shares its parent's origin, so the outer script may inspect the inner window.
  start(test_page("<iframe srcdoc='<p>inner</p>'></iframe>"));
  auto result = run_js(
      "const frame = document.querySelector('iframe');"
      "await window.__until(() => frame.contentDocument && frame.contentDocument.readyState === 'complete');"
      "const inner = frame.contentWindow;"
      "return ['__SHELL_INTERNALS__' in window, '__SHELL_INTERNALS__' in inner, 'isShell' in inner,"
      " '__SHELL_EVENT_PLUGIN_INTERNALS__' in inner];");
  ASSERT_TRUE(result.ok) << result.error;
  // The leading true is the control: the same lookup does find the bridge in the main page.
  EXPECT_EQ(result.value, Json::array({true, false, false, false}));
}

TEST_F(PageLifetime, MessagesForAReloadedDocumentOnlyWarn) {
  start(test_page("<p>reloading</p>"));
  // The id is registered in this document only; the channel keeps the number after the reload has
  // discarded the function.
  auto id = run_js("return window.__SHELL_INTERNALS__.transformCallback(() => {});");
  ASSERT_TRUE(id.ok) << id.error;
  auto callback = id.value.get<CallbackId>();
  auto channel =
      std::make_unique<PageChannel>(callback, app().webview("main"), bridge_of(app()).services().channels);

  webkit_web_view_reload(static_cast<WebKitWebView*>(app().webview("main")->native_handle()));
  pump_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(wait_for_load());

  // A late message and the end notice find no callback in the new document.
  channel->send(JsonText{R"({"late": true})"});
  channel.reset();
  auto result = run_js("await window.__until(() => window.__console.length >= 2); return window.__console;");
  ASSERT_TRUE(result.ok) << result.error;
  const std::string warning = "[Shell] Couldn't find callback id " + std::to_string(callback) +
                              ". This might happen when the page is reloaded while an asynchronous native "
                              "operation is running.";
  for (const auto& entry : result.value) {
    EXPECT_EQ(entry["level"], "warn");
    EXPECT_EQ(entry["text"], warning);
  }
  // One warning for the message and one for the end notice; the wait accepts more than two, so the
  // exact count is checked here.
  EXPECT_EQ(result.value.size(), 2u);
  // The new document's calls work as before.
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
}

TEST_F(PageLifetime, AReloadNeverRunsACallTwice) {
  // 400 chains of calls keep 400 calls in flight until the page reloads itself; the page counts
  // what it sent, and every call that runs natively takes one event id.
  start(test_page(
      "<script>window.__sent = 0;"
      "addEventListener('pagehide', () => { sessionStorage.sent = String(window.__sent); });</script>"));
  auto* view = static_cast<WebKitWebView*>(app().webview("main")->native_handle());
  int loads = 0;
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; it
  // cannot capture, so the counter arrives through data.
  auto on_load = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(data);
  };
  gulong handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load), &loads);
  const EventId first = next_event_id();
  // Each call is counted before it is sent, so the count is never below what reached native code.
  // The script returns without awaiting the chains, so its result is back before the reload.
  ASSERT_TRUE(run_js("const next = () => { window.__sent++;"
                     " window.__SHELL_INTERNALS__.invoke('plugin:event|listen',"
                     " {event: 'in-flight', target: {kind: 'Any'}, handler: 1}).then(next); };"
                     "for (let i = 0; i < 400; ++i) next();"
                     "window.__until(() => window.__sent >= 1200, 60000).then(() => location.reload());"
                     "return null;")
                  .ok);
  ASSERT_TRUE(wait_until([&] { return loads >= 1; }, std::chrono::milliseconds(60000)));
  g_signal_handler_disconnect(view, handler);

  auto last = invoke("plugin:event|listen",
                     Json{{"event", "after"}, {"target", Json{{"kind", "Any"}}}, {"handler", 1}});
  ASSERT_TRUE(last.ok) << last.error;
  // The reload reset window.__sent to 0; the old document's total survives in sessionStorage,
  // written on pagehide.
  auto sent = run_js("return Number(sessionStorage.sent);");
  ASSERT_TRUE(sent.ok) << sent.error;
  // Calls cut off by the reload ran once or not at all, and none went over the message transport.
  EXPECT_LE(last.value.get<EventId>() - first - 1, sent.value.get<EventId>());
  auto console = run_js("return window.__console;");
  EXPECT_EQ(console.value.size(), 0u) << console.value.dump().substr(0, 400);
}

}  // namespace
}  // namespace veltrane::testing
