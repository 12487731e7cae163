#pragma once

#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "commands/menu/menu_widgets.h"
#include "harness.h"
#include "shell/window.h"

namespace veltrane::testing {

// A page that records what its menu channels receive: channel(name) makes a handler reference
// whose messages land in window.menuEvents[name].
inline constexpr const char* kMenuPage = R"(<!doctype html><title>menu test</title>
<script>
window.menuEvents = {};
window.channel = (name) => {
  window.menuEvents[name] = [];
  const id = window.__SHELL_INTERNALS__.transformCallback((message) => window.menuEvents[name].push(message));
  return '__CHANNEL__:' + id;
};
window.menu = (command, args) => window.__SHELL_INTERNALS__.invoke('plugin:menu|' + command, args);
</script><p>menu test</p>)";

class MenuTest : public ShellTest {
 protected:
  void SetUp() override { start(kMenuPage); }

  // plugin:menu|<command> with `args` written as page script (so that it may call channel()).
  JsResult menu(std::string_view command, std::string_view args = "{}", const std::string& webview = "main") {
    return run_js(
        "return await window.menu(" + Json(std::string(command)).dump() + ", " + std::string(args) + ");",
        webview);
  }

  // Runs a menu command that must succeed and answers its value.
  Json menu_ok(std::string_view command, std::string_view args = "{}") {
    auto result = menu(command, args);
    EXPECT_TRUE(result.ok) << command << " " << args << ": " << result.error;
    return result.value;
  }

  Json events(std::string_view channel) {
    auto result = run_js("return window.menuEvents[" + Json(std::string(channel)).dump() + "];");
    EXPECT_TRUE(result.ok) << result.error;
    return result.value;
  }

  // Waits until the channel holds `count` messages and answers them.
  Json wait_for_events(std::string_view channel, std::size_t count) {
    Json seen;
    wait_until([&] {
      seen = events(channel);
      return seen.is_array() && seen.size() >= count;
    });
    return seen;
  }
};

// Depth-first search for the entry widget whose label reads `text`, through submenus.
inline GtkWidget* find_entry(GtkWidget* shell, std::string_view text) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* it = children; it && !found; it = it->next) {
    auto* widget = GTK_WIDGET(it->data);
    if (!GTK_IS_MENU_ITEM(widget)) continue;
    if (GtkLabel* label = entry_label(widget); label && text == gtk_label_get_text(label))
      found = widget;
    else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
      found = find_entry(submenu, text);
  }
  g_list_free(children);
  return found;
}

// The menu bar at the top of a window's content box, or nullptr.
inline GtkWidget* menu_bar_of(Application& app, const std::string& window_label) {
  auto window = app.window(window_label);
  if (!window) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(window->content_box()));
  GtkWidget* bar = nullptr;
  for (GList* it = children; it && !bar; it = it->next)
    if (GTK_IS_MENU_BAR(it->data)) bar = GTK_WIDGET(it->data);
  g_list_free(children);
  return bar;
}

}  // namespace veltrane::testing
