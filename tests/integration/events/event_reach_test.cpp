/*
 * Checks which page listeners hear an event, what envelope they receive, which event names and
 * targets are refused, and how a close-request listener affects the window. Each test loads the
 * event page, registers listeners through the page's script, then triggers events through plugin
 * commands, application hooks or GTK itself. The reach tests tag each emission with a marker and
 * read back the tags that recorded it. Reading back goes through the page's settle step first, so
 * a missing tag means the event was not delivered rather than late.
 */
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "events/event_page.h"
#include "harness.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using EventReach = EventPageTest;

// Loads the page and registers the listeners once, then runs every case against them. The page's
// record keeps growing across cases, so the marker alone tells one case's deliveries from
// another's.
TEST_F(EventReach, EachEmissionReachesTheListenersItsTargetNames) {
  start(event_page());
  auto ids = listen_everywhere({"probe", "shell://resize", "shell://drag-drop"});
  ASSERT_EQ(ids.size(), 3 * listener_targets().size());
  // With seven targets, the three events give 21 ids. They must be consecutive because the script
  // awaits each registration before the next and nothing else registers in between: the sync
  // listener is only added by the first settle.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << "registration " << i;

  auto window = app().window("main");
  auto webview = app().webview("main");
  ASSERT_TRUE(window && webview);

  // Page cases go through the emit commands; the other two call the application's hook directly,
  // and Webview also passes the web view.
  enum class From { Page, Window, Webview };
  struct Case {
    const char* name;
    From from;
    const char* event;
    Json target;  // emit_to's target; null: "emit"
    ShellEvent shell_event;
    std::vector<std::string> reached;
  };
  const Json none = nullptr;
  const std::vector<std::string> everyone = {
      "Any", "AnyLabel/main", "App", "Webview/main", "WebviewWindow/main", "Window/main", "Window/other"};
  // Each name doubles as the marker, so names must be unique: a shared one would merge the
  // deliveries of two cases. The reached tags must be listed in the page's sort order, by
  // character code, which puts "Webview/main" before "WebviewWindow/main" because "/" sorts before
  // "W". Note that a resize leaves out AnyLabel/main, while a file drop on the same window
  // includes it.
  const Case cases[] = {
      {"emit", From::Page, "probe", none, {}, everyone},
      {"emit_to Any", From::Page, "probe", {{"kind", "Any"}}, {}, everyone},
      {"emit_to Window",
       From::Page,
       "probe",
       {{"kind", "Window"}, {"label", "main"}},
       {},
       {"Any", "AnyLabel/main", "Window/main"}},
      {"emit_to Webview",
       From::Page,
       "probe",
       {{"kind", "Webview"}, {"label", "main"}},
       {},
       {"Any", "AnyLabel/main", "Webview/main"}},
      {"emit_to WebviewWindow",
       From::Page,
       "probe",
       {{"kind", "WebviewWindow"}, {"label", "main"}},
       {},
       {"Any", "AnyLabel/main", "WebviewWindow/main"}},
      {"emit_to AnyLabel",
       From::Page,
       "probe",
       {{"kind", "AnyLabel"}, {"label", "main"}},
       {},
       {"Any", "AnyLabel/main", "Webview/main", "WebviewWindow/main", "Window/main"}},
      {"emit_to App", From::Page, "probe", {{"kind", "App"}}, {}, {"Any", "App"}},
      {"emit_to another window",
       From::Page,
       "probe",
       {{"kind", "Window"}, {"label", "other"}},
       {},
       {"Any", "Window/other"}},
      {"window resized",
       From::Window,
       "shell://resize",
       none,
       ShellEvent::Resized,
       {"Any", "WebviewWindow/main", "Window/main"}},
      // The main window is a web-view window: what its web view sees is the window's drag.
      {"file dropped on the main window's web view",
       From::Webview,
       "shell://drag-drop",
       none,
       ShellEvent::DragDrop,
       {"Any", "AnyLabel/main", "Webview/main", "WebviewWindow/main", "Window/main"}},
      {"file dropped on the web-view window",
       From::Window,
       "shell://drag-drop",
       none,
       ShellEvent::DragDrop,
       {"Any", "AnyLabel/main", "Webview/main", "WebviewWindow/main", "Window/main"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json payload = {{"marker", c.name}};
    if (c.from == From::Page) {
      Json args = {{"event", c.event}, {"payload", payload}};
      // A null target selects plain emit, and then the key is left out altogether instead of being
      // sent as null.
      if (!c.target.is_null()) args["target"] = c.target;
      auto emitted = invoke(c.target.is_null() ? "plugin:event|emit" : "plugin:event|emit_to", args);
      ASSERT_TRUE(emitted.ok) << emitted.error;
      EXPECT_EQ(emitted.value, nullptr);
    } else {
      // Calling the hook directly avoids having to resize a real window or drag a real file. The
      // payload is the marker object, so these cases are read back just like the page's.
      app().hooks().on_shell_event(c.shell_event, *window, c.from == From::Webview ? webview.get() : nullptr,
                                   payload);
    }
    // The tags are compared with their repeats, so a listener that heard one emission twice fails
    // the case too.
    EXPECT_EQ(reached(c.event, c.name), Json(c.reached));
  }
}

// Matches every delivered envelope to the id that listen returned, then removes one listener and
// checks that only that one falls silent.
TEST_F(EventReach, EnvelopesCarryTheListenersIdAndUnlistenStopsDeliveries) {
  start(event_page());
  auto ids = listen_everywhere({"probe"});
  ASSERT_EQ(ids.size(), listener_targets().size());
  ASSERT_TRUE(invoke("plugin:event|emit", {{"event", "probe"}, {"payload", {{"marker", "first"}}}}).ok);
  auto envelopes = run_js(
      "await settle('first'); return heardFor('probe', 'first').map((h) => [h.tag, h.envelope.id, "
      "h.envelope.event]);");
  ASSERT_TRUE(envelopes.ok) << envelopes.error;
  Json expected = Json::array();
  // Tag i belongs to id i because both follow registration order. The page's list is not sorted
  // here, so the test also pins delivery in registration order.
  for (std::size_t i = 0; i < ids.size(); ++i)
    expected.push_back({listener_targets()[i][0], ids[i], "probe"});
  EXPECT_EQ(envelopes.value, expected);

  // The first id belongs to the "Any" listener, so that tag is the one absent from the second
  // emission's list below.
  auto unlistened = invoke("plugin:event|unlisten", {{"event", "probe"}, {"eventId", ids[0]}});
  ASSERT_TRUE(unlistened.ok) << unlistened.error;
  EXPECT_EQ(unlistened.value, nullptr);
  // Removing an id that was never handed out, for an event nobody listens to, must succeed with
  // null just like a real removal.
  auto unknown = invoke("plugin:event|unlisten", {{"event", "never"}, {"eventId", 4000000000u}});
  ASSERT_TRUE(unknown.ok) << unknown.error;
  EXPECT_EQ(unknown.value, nullptr);
  ASSERT_TRUE(invoke("plugin:event|emit", {{"event", "probe"}, {"payload", {{"marker", "second"}}}}).ok);
  EXPECT_EQ(reached("probe", "second"), Json({"AnyLabel/main", "App", "Webview/main", "WebviewWindow/main",
                                              "Window/main", "Window/other"}));
}

TEST_F(EventReach, AnEmitWithoutPayloadDeliversNull) {
  start(event_page());
  auto id = run_js("return await listenAs('bare', 'bare', {kind: 'Any'});");
  ASSERT_TRUE(id.ok) << id.error;
  // The arguments carry no payload key at all. The whole envelope is compared, so payload must be
  // present as null, and an extra key would fail the test.
  ASSERT_TRUE(invoke("plugin:event|emit", {{"event", "bare"}}).ok);
  auto envelope =
      run_js("await settle('bare'); return heard.filter((h) => h.tag === 'bare').map((h) => h.envelope);");
  ASSERT_TRUE(envelope.ok) << envelope.error;
  EXPECT_EQ(envelope.value, Json::array({{{"event", "bare"}, {"payload", nullptr}, {"id", id.value}}}));
}

TEST_F(EventReach, EventNamesAndTargetsAreChecked) {
  start(event_page());
  const std::string bad_name = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  enum class Answer { Accepted, Exactly, StartsWith };
  struct Case {
    const char* command;
    Json args;
    Answer answer;
    std::string text;
  };
  // The accepted rows fix the edges of the rule: an empty name passes, and so do non-ASCII letters
  // together with all four permitted signs. Handler 7 did not come from transformCallback;
  // registering it must still succeed. The refused rows try a space, a dot and a tab, then a
  // missing key and values of the wrong shape.
  const Case cases[] = {
      {"emit", {{"event", ""}}, Answer::Accepted, ""},
      {"listen",
       {{"event", "Ünï:cödé/1-2_3"}, {"target", {{"kind", "Any"}}}, {"handler", 7}},
       Answer::Accepted,
       ""},
      {"emit",
       {{"event", "two words"}},
       Answer::Exactly,
       "invalid args `event` for command `emit`: " + bad_name},
      {"listen",
       {{"event", "two words"}, {"target", {{"kind", "Any"}}}, {"handler", 7}},
       Answer::Exactly,
       "invalid args `event` for command `listen`: " + bad_name},
      {"unlisten",
       {{"event", "a.b"}, {"eventId", 1}},
       Answer::Exactly,
       "invalid args `event` for command `unlisten`: " + bad_name},
      {"emit_to",
       {{"target", {{"kind", "Any"}}}, {"event", "tab\t"}},
       Answer::Exactly,
       "invalid args `event` for command `emit_to`: " + bad_name},
      {"listen",
       {{"event", "x"}, {"target", {{"kind", "Any"}}}},
       Answer::Exactly,
       "invalid args `handler` for command `listen`: command listen missing required key handler"},
      // The JSON reader's own wording follows the prefix.
      {"emit", {{"event", 5}}, Answer::StartsWith, "invalid args `event` for command `emit`: "},
      {"emit_to",
       {{"target", {{"kind", "Nope"}}}, {"event", "x"}},
       Answer::StartsWith,
       "invalid args `target` for command `emit_to`: "},
      {"emit_to",
       {{"target", {{"kind", "Window"}}}, {"event", "x"}},
       Answer::StartsWith,
       "invalid args `target` for command `emit_to`: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    auto result = invoke(std::string("plugin:event|") + c.command, c.args);
    ASSERT_EQ(result.ok, c.answer == Answer::Accepted)
        << (result.ok ? result.value.dump() : result.error.dump());
    if (c.answer == Answer::Accepted) {
      // One check serves both accepted commands: emit answers null, listen an unsigned id.
      EXPECT_TRUE(result.value.is_null() || result.value.is_number_unsigned()) << result.value.dump();
      continue;
    }
    ASSERT_TRUE(result.error.is_string());
    const auto text = result.error.get<std::string>();
    if (c.answer == Answer::Exactly)
      EXPECT_EQ(text, c.text);
    else
      EXPECT_TRUE(text.starts_with(c.text)) << text;
  }
}

// Names written by the page in scripts whose words carry combining vowel signs and other
// alphabetic marks go through; a mark that is not alphabetic is refused.
TEST_F(EventReach, EventNamesInEveryScriptReachTheirListeners) {
  start(event_page());
  auto result = run_js(R"js(
    const names = ['हिंदी', 'สวัสดี', 'Ⓐ', 'x\u0345', 'Ⅻ'];
    for (const name of names) await listenAs(name, name, {kind: 'Any'});
    const shell = window.__SHELL_INTERNALS__;
    // As target labels too.
    for (const name of names)
      await shell.invoke('plugin:event|emit_to', {target: {kind: 'AnyLabel', label: name}, event: name});
    for (const name of names) await shell.invoke('plugin:event|emit', {event: name, payload: {marker: 'm'}});
    await settle('scripts');
    let refused = null;
    try { await shell.invoke('plugin:event|emit', {event: 'x\u0301'}); } catch (error) { refused = error; }
    return {heard: names.map((name) => heardFor(name, 'm').length), refused};
  )js");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value,
            Json({{"heard", {1, 1, 1, 1, 1}},
                  {"refused",
                   "invalid args `event` for command `emit`: Event name must include only alphanumeric "
                   "characters, `-`, `/`, `:` and `_`."}}));
}

using CloseRequest = EventPageTest;

TEST_F(CloseRequest, AListenerNamingTheWindowKeepsItOpen) {
  start(event_page());
  ASSERT_TRUE(
      run_js("return await listenAs('close', 'shell://close-requested', {kind: 'Window', label: 'main'});")
          .ok);
  // Asks GTK to close the window, which runs the same close-request handling as the title bar's
  // button.
  gtk_window_close(static_cast<GtkWindow*>(app().window("main")->native_handle()));
  // The page polls its record every 10 ms because the envelope arrives some time after the close
  // call has returned.
  auto heard = run_js(
      "while (!heard.some((h) => h.tag === 'close')) await new Promise((r) => setTimeout(r, 10));"
      " return heard.find((h) => h.tag === 'close').envelope.payload;");
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value, nullptr);
  // The close request was answered before the page heard of it, so the window's fate is settled.
  EXPECT_NE(app().window("main"), nullptr);
  EXPECT_FALSE(app().exiting());
}

TEST_F(CloseRequest, AListenerForAnyTargetLetsTheWindowClose) {
  start(event_page());
  ASSERT_TRUE(run_js("return await listenAs('close', 'shell://close-requested', {kind: 'Any'});").ok);
  gtk_window_close(static_cast<GtkWindow*>(app().window("main")->native_handle()));
  // The wait is on the application rather than the page, since the page goes away with its window.
  // Closing the only window must end the application with status 0, even though a listener for any
  // target was registered.
  ASSERT_TRUE(wait_until([&] { return app().exiting(); }));
  EXPECT_EQ(app().exit_status(), 0);
  EXPECT_EQ(app().window("main"), nullptr);
}

}  // namespace
}  // namespace veltrane::testing
