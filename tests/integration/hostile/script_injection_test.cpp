#include <string>

#include <gtk/gtk.h>

#include "hostile_page.h"
#include "menu/menu_page.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

// Texts that would run script if the shell pasted them into a page script or markup; each
// one sets window.__pwned.
const char* const kHostileTexts[] = {
    "</script><img src=x onerror=\"window.__pwned=1\">",
    "'); window.__pwned = 1; //",
    "\"); window.__pwned = 1; //",
    "`; window.__pwned = 1; //${window.__pwned = 1}",
    "\\'); window.__pwned = 1; //",
    "\u2028window.__pwned = 1;\u2029",
};

// Page code: a channel named `name` whose messages land in window.received[name].
constexpr std::string_view kChannelHelper =
    "window.received = window.received || {};"
    "const channel = (name) => { window.received[name] = [];"
    "  return '__CHANNEL__:' + window.__SHELL_INTERNALS__.transformCallback((m) => "
    "window.received[name].push(m)); };";

using ScriptInjection = HostileTest;

TEST_F(ScriptInjection, EventNamesWithQuotesAreRefusedAndHostileLabelsAndPayloadsStayData) {
  const std::string name_message =
      "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  for (const char* text : kHostileTexts) {
    const Json hostile = text;
    for (const char* command : {"listen", "emit"}) {
      auto result = invoke(std::string("plugin:event|") + command,
                           Json{{"event", hostile}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
      EXPECT_EQ(result.error,
                "invalid args `event` for command `" + std::string(command) + "`: " + name_message)
          << command << " " << text;
    }
    // Labels in targets and payloads travel as JSON and arrive as the texts they were.
    auto delivered =
        run_js("const internals = window.__SHELL_INTERNALS__; const hostile = " + hostile.dump() +
               ";"
               "const got = [];"
               "await internals.invoke('plugin:event|listen', {event: 'hostile:text', target: {kind: "
               "'AnyLabel', label:"
               " hostile}, handler: internals.transformCallback((envelope) => got.push(envelope.payload))});"
               "await internals.invoke('plugin:event|emit_to', {target: {kind: 'AnyLabel', label: hostile},"
               " event: 'hostile:text', payload: {text: hostile, list: [hostile]}});"
               "await window.__until(() => got.length === 1);"
               "return [got[0].text === hostile, got[0].list[0] === hostile, window.__pwned === undefined];");
    EXPECT_EQ(delivered.value, Json::array({true, true, true})) << text << ": " << delivered.error;
  }
  EXPECT_EQ(run_js("return window.__pwned === undefined;").value, true);
  expect_legitimate_page_served();
}

TEST_F(ScriptInjection, MenuTextsAndIdsAreShownAndSentAsText) {
  int index = 0;
  for (const char* text : kHostileTexts) {
    const Json hostile = text;
    const std::string name = "item" + std::to_string(index++);
    auto created = run_js(
        std::string(kChannelHelper) +
        "const menu = (command, args) => window.__SHELL_INTERNALS__.invoke('plugin:menu|' + command, args);"
        "const hostile = " +
        hostile.dump() +
        ";"
        "const [rid] = await menu('new', {kind: 'MenuItem', options: {id: hostile, text: hostile},"
        " handler: channel(" +
        Json(name).dump() +
        ")});"
        "const [bar] = await menu('new', {kind: 'Menu', handler: channel('bar')});"
        "await menu('append', {rid: bar, kind: 'Menu', items: [[rid, 'MenuItem']]});"
        "await menu('set_as_window_menu', {rid: bar});"
        "return await menu('text', {rid, kind: 'MenuItem'});");
    ASSERT_TRUE(created.ok) << text << ": " << created.error;
    EXPECT_EQ(created.value, hostile);

    // The entry shows the text itself, and activating it sends the hostile id as a string.
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(wait_until([&] { return (entry = find_entry(menu_bar_of(app(), "main"), text)) != nullptr; }))
        << text;
    // Found by the text it reads; and it is that text itself, not markup or a mnemonic.
    GtkLabel* label = entry_label(entry);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(gtk_label_get_use_markup(label)) << text;
    EXPECT_STREQ(gtk_label_get_label(label), text);
    gtk_menu_item_activate(GTK_MENU_ITEM(entry));
    auto received = run_js("await window.__until(() => window.received[" + Json(name).dump() +
                           "].length === 1); return [window.received[" + Json(name).dump() +
                           "][0].message, window.__pwned === undefined];");
    EXPECT_EQ(received.value, Json::array({hostile, true})) << text << ": " << received.error;
  }
  expect_legitimate_page_served();
}

TEST_F(ScriptInjection, LabelsReachTheMetadataAsData) {
  // Labels that could end a script literal are refused before any window exists.
  WindowDefinition hostile = app().context().settings.app.windows.front();
  hostile.label = "a'); window.__pwned = 1; //";
  EXPECT_FALSE(app().create_window(hostile));
  // A label made of every allowed kind of character arrives in the page as it is.
  WindowDefinition unusual = app().context().settings.app.windows.front();
  unusual.label = "ünï/cødé:label-1_x";
  ASSERT_TRUE(app().create_window(unusual));
  ASSERT_TRUE(wait_for_load(unusual.label));
  auto metadata = run_js(
      "const metadata = window.__SHELL_INTERNALS__.metadata;"
      "return [metadata.currentWindow.label, metadata.currentWebview.label];",
      unusual.label);
  EXPECT_EQ(metadata.value, Json::array({unusual.label, unusual.label})) << metadata.error;
  app().window(unusual.label)->destroy();
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
