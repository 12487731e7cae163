/*
 * Sends extreme numbers through a table of command arguments and checks that the shell answers
 * each call as its row says. A context menu, an icon entry and a channel are made first, and their
 * ids are pasted into the bodies next to the number under test. Bodies travel as raw text over
 * fetch, so the digits leave the page unrounded. Afterwards the wording for two refused icon
 * sizes, the visibility of the popups and the collected toolkit warnings are checked.
 */
#include <gtk/gtk.h>

#include <string>

#include "commands/menu/menu_container.h"
#include "hostile_page.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using NumericExtremes = HostileTest;

// Every numeric argument of every family, as a body in which $N stands for the number; $MENU is a
// context menu and $ICON an icon entry of the calling page, $HANDLER a channel of it.
struct Argument {
  const char* command;
  const char* body;
  const char* expect;  // "any": answered either way; "ok"/"error": always so; "i32": ok when N fits
};
// Row order matters: the check after the loops picks the set_icon row by its index, 15, so a new
// row belongs below it. The popup rows differ by unit: 2147483648 has to be ok at a Logical point
// and an error at a Physical one.
constexpr Argument kArguments[] = {
    {"plugin:window|monitor_from_point", R"({"x": $N, "y": $N})", "ok"},
    {"plugin:image|new", R"({"rgba": [], "width": $N, "height": $N})", "any"},
    {"plugin:image|new", R"({"rgba": [$N], "width": 1, "height": 1})", "any"},
    {"plugin:image|size", R"({"rid": $N})", "error"},
    {"plugin:image|rgba", R"({"rid": $N})", "error"},
    {"plugin:resources|close", R"({"rid": $N})", "any"},
    {"plugin:path|resolve_directory", R"({"directory": $N})", "any"},
    {"plugin:event|listen", R"({"event": "extreme", "target": {"kind": "Any"}, "handler": $N})", "any"},
    {"plugin:event|unlisten", R"({"event": "extreme", "eventId": $N})", "any"},
    {"plugin:menu|items", R"({"rid": $N, "kind": "Menu"})", "error"},
    {"plugin:menu|insert", R"({"rid": $MENU, "kind": "Menu", "items": [], "position": $N})", "any"},
    {"plugin:menu|remove_at", R"({"rid": $MENU, "kind": "Menu", "position": $N})", "any"},
    {"plugin:menu|popup", R"({"rid": $MENU, "kind": "Menu", "at": {"Logical": {"x": $N, "y": $N}}})", "ok"},
    {"plugin:menu|popup", R"({"rid": $MENU, "kind": "Menu", "at": {"Logical": [$N, $N]}})", "ok"},
    {"plugin:menu|popup", R"({"rid": $MENU, "kind": "Menu", "at": {"Physical": {"x": $N, "y": $N}}})", "i32"},
    {"plugin:menu|set_icon",
     R"({"rid": $ICON, "kind": "Icon", "icon": {"rgba": [], "width": $N, "height": $N}})", "error"},
    {"plugin:menu|new",
     R"({"kind": "Icon", "options": {"text": "i", "icon": {"rgba": [], "width": $N, "height": 1}}, "handler": $HANDLER})",
     "error"},
};

// The extremes, as the page's JSON text: 2^53 + 1 and 2^64 cannot be written as page numbers.
struct Extreme {
  const char* text;
  // Read only for "i32" rows; 2147483648 is the first number above that range.
  bool fits_i32;
};
constexpr Extreme kExtremes[] = {{"1e308", false},
                                 {"-1e308", false},
                                 {"9007199254740993", false},
                                 {"18446744073709551616", false},
                                 {"4294967295", false},
                                 {"2147483648", false},
                                 {"0", true},
                                 {"-1", true}};

// The search goes on behind the inserted value, so a value that contains the name is not expanded
// again. The name must not be empty: it would be found at every position and the loop would not
// end.
std::string replaced(std::string text, std::string_view name, std::string_view value) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

TEST_F(NumericExtremes, EveryNumericArgumentOfEveryFamilyTakesTheExtremes) {
  // Cleared so that the comparison near the end sees only warnings raised during this test.
  toolkit_warnings().clear();
  ASSERT_TRUE(wait_until([&] {
    auto window = app().window("main");
    return window && gtk_widget_get_mapped(GTK_WIDGET(window->native_handle()));
  }));
  // Stored on window, so later scripts can use it as long as the page is not reloaded. It yields
  // the Shell-Response header, null if absent, and the reply's text, still unparsed.
  const std::string call =
      "window.__call = async (cmd, body) => {"
      "  const response = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {method: 'POST', body,"
      "    headers: {'Content-Type': 'application/json', 'Shell-Invoke-Key': " +
      Json(app().invoke_key()).dump() +
      ", 'Shell-Callback': '1', 'Shell-Error': '2'}});"
      "  return [response.headers.get('Shell-Response'), await response.text()];"
      "};";
  auto made = run_js(call +
                     "const handler = JSON.stringify('__CHANNEL__:' + "
                     "window.__SHELL_INTERNALS__.transformCallback(() => {}));"
                     "const menu = await window.__call('plugin:menu|new', `{\"kind\": \"Menu\", \"options\": "
                     "{\"items\": [{\"text\": \"a\"}]}, \"handler\": ${handler}}`);"
                     "const icon = await window.__call('plugin:menu|new', `{\"kind\": \"Icon\", \"options\": "
                     "{\"text\": \"i\", \"icon\": \"Add\"}, \"handler\": ${handler}}`);"
                     "return [JSON.parse(menu[1])[0], JSON.parse(icon[1])[0], handler];");
  ASSERT_TRUE(made.ok) << made.error;
  // The two ids are dumped back to digits; the handler is already quoted by JSON.stringify, and
  // dumping it as well would quote it twice.
  const std::string menu = made.value[0].dump(), icon = made.value[1].dump(), handler = made.value[2];

  for (const Argument& argument : kArguments) {
    for (const Extreme& extreme : kExtremes) {
      std::string body = replaced(
          replaced(replaced(replaced(argument.body, "$N", extreme.text), "$MENU", menu), "$ICON", icon),
          "$HANDLER", handler);
      auto result = run_js("return await window.__call(" + Json(argument.command).dump() + ", " +
                           Json(body).dump() + ");");
      ASSERT_TRUE(result.ok) << argument.command << " " << body << ": " << result.error;
      const std::string outcome = result.value[0].is_string() ? result.value[0].get<std::string>() : "none";
      // In an "i32" row 4294967295 gives "error" and -1 gives "ok"; other rows keep their own
      // word. The string_view makes this compare text, not pointers.
      const std::string expected =
          argument.expect == std::string_view("i32") ? (extreme.fits_i32 ? "ok" : "error") : argument.expect;
      if (expected == "any")
        EXPECT_TRUE(outcome == "ok" || outcome == "error")
            << argument.command << " " << body << ": " << result.value;
      else
        EXPECT_EQ(outcome, expected) << argument.command << " " << body << ": " << result.value;
    }
  }

  // The sizes that used to wrap are refused with their own numbers.
  for (const char* side : {"2147483648", "4294967295"}) {
    // 2147483648 squared is 2^62, and at four bytes a pixel 2^64, which wraps to 0 in 64 bits and
    // would match the empty rgba.
    std::string body = replaced(replaced(kArguments[15].body, "$N", side), "$ICON", icon);
    auto result = run_js("return await window.__call('plugin:menu|set_icon', " + Json(body).dump() + ");");
    const std::string size = std::string(side) + "x" + side;
    // The reply's text is itself JSON, so the expected message is dumped to carry its quotes too.
    EXPECT_EQ(result.value, Json::array({"error", Json("menu error: the icon's " + size +
                                                       " RGBA pixels are more than an image can hold")
                                                      .dump()}));
  }

  // The popups at saturated points were shown where there is a seat to grab, and nowhere did the
  // toolkit complain; close them before the page moves on.
  auto model = app().webview("main")->resources().get_as<MenuContainer>(made.value[0].get<ResourceId>());
  ASSERT_TRUE(model);
  auto shown = [&] {
    for (GtkMenuShell* shell : model->shells())
      if (GTK_IS_MENU(shell) && gtk_widget_get_visible(GTK_WIDGET(shell))) return true;
    return false;
  };
  // With a seat the menu may become visible a little later, hence the wait; without one the state
  // is checked once.
  if (has_seat())
    EXPECT_TRUE(wait_until(shown));
  else
    EXPECT_FALSE(shown());
  // Compared before the menus are popped down, so the list covers the calls and not the closing.
  EXPECT_EQ(toolkit_warnings(), std::vector<std::string>{});
  for (GtkMenuShell* shell : model->shells())
    if (GTK_IS_MENU(shell)) gtk_menu_popdown(GTK_MENU(shell));
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
