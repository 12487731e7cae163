#include <string>

#include <gtk/gtk.h>

#include "menu_page.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

// The shell's own window entries, chosen with the pointer from the window's menu bar under a
// window manager or sway.
class MenuWindowEntries : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    auto bar = menu_ok("new",
                       "{kind: 'Menu', options: {items: [{text: 'Window', items: [{item: 'Minimize'},"
                       " {item: 'Maximize'}, {item: 'Fullscreen'}, {item: 'Hide'}, {item: 'CloseWindow'},"
                       " {item: 'Quit'}]}]}, handler: channel('bar')}");
    ASSERT_TRUE(menu("set_as_window_menu", "{rid: " + bar[0].dump() + "}").ok);
    m_window = static_cast<GtkWindow*>(app().window("main")->native_handle());
  }

  // Opens the "Window" menu of the bar and chooses `entry` in it.
  void choose(const std::string& entry) {
    GtkWidget* bar = menu_bar_of(app(), "main");
    ASSERT_NE(bar, nullptr);
    GtkWidget* opener = find_entry(bar, "Window");
    GtkWidget* item = find_entry(bar, entry);
    ASSERT_TRUE(opener && item) << entry;
    // The first click of a session can go to the window manager's focus change instead: click again
    // while the menu has not opened.
    bool open = false;
    for (int attempt = 0; attempt < 5 && !open; ++attempt) {
      ASSERT_TRUE(click(opener)) << "could not click the menu for " << entry;
      open = wait_until([&] { return gtk_widget_get_mapped(item); }, std::chrono::milliseconds(3000));
    }
    ASSERT_TRUE(open) << "the menu did not open for " << entry;
    ASSERT_TRUE(click(item)) << "could not choose " << entry;
  }

  GdkWindowState state() const {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
    return surface ? gdk_window_get_state(surface) : GdkWindowState{};
  }

  // Listens for the window's close request as a page that decides about closing itself.
  Json hold_close() {
    auto id = run_js(
        "window.closeRequests = 0;"
        " return await window.__SHELL_INTERNALS__.invoke('plugin:event|listen', {event: "
        "'shell://close-requested',"
        " target: {kind: 'Window', label: 'main'},"
        " handler: window.__SHELL_INTERNALS__.transformCallback(() => window.closeRequests++)});");
    EXPECT_TRUE(id.ok) << id.error;
    return id.value;
  }

  void closing_honours_the_page_hold(const std::string& entry) {
    auto id = hold_close();
    choose(entry);
    ASSERT_TRUE(
        run_js("while (window.closeRequests < 1) await new Promise((r) => setTimeout(r, 10)); return true;")
            .ok);
    EXPECT_NE(app().window("main"), nullptr);
    EXPECT_FALSE(app().exiting());

    ASSERT_TRUE(
        invoke("plugin:event|unlisten", Json{{"event", "shell://close-requested"}, {"eventId", id}}).ok);
    choose(entry);
    ASSERT_TRUE(wait_until([&] { return app().exiting(); }));
    EXPECT_EQ(app().exit_status(), 0);
    EXPECT_EQ(app().window("main"), nullptr);
  }

  GtkWindow* m_window = nullptr;
};

TEST_F(MenuWindowEntries, WindowEntriesChangeTheWindow) {
  struct Case {
    const char* entry;
    bool (*in_effect)(GtkWindow* window, GdkWindowState state);
    // How the window comes back when a second choice of the entry does not bring it back.
    void (*undo)(GtkWindow* window);
    // Why the effect cannot be seen on Wayland.
    const char* x11_only = nullptr;
  };
  constexpr const char* kNeverToldMinimized = "a Wayland client is never told that it is minimized";
  const Case cases[] = {
      {"Maximize", [](GtkWindow* window, GdkWindowState) -> bool { return gtk_window_is_maximized(window); },
       nullptr, "sway, the compositor with a seat, has no maximized windows"},
      {"Toggle Full Screen",
       [](GtkWindow*, GdkWindowState state) -> bool { return state & GDK_WINDOW_STATE_FULLSCREEN; }, nullptr},
      {"Minimize",
       [](GtkWindow*, GdkWindowState state) -> bool { return state & GDK_WINDOW_STATE_ICONIFIED; },
       [](GtkWindow* window) { gtk_window_present(window); }, kNeverToldMinimized},
      // The window stays on the taskbar, so the user can bring it back.
      {"Hide",
       [](GtkWindow* window, GdkWindowState state) -> bool {
         return (state & GDK_WINDOW_STATE_ICONIFIED) && gtk_widget_get_visible(GTK_WIDGET(window));
       },
       [](GtkWindow* window) { gtk_window_present(window); }, kNeverToldMinimized},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    if (c.x11_only && on_wayland()) continue;
    ASSERT_FALSE(c.in_effect(m_window, state()));
    choose(c.entry);
    ASSERT_TRUE(wait_until([&] { return c.in_effect(m_window, state()); }));
    if (c.undo)
      c.undo(m_window);
    else
      choose(c.entry);
    ASSERT_TRUE(wait_until(
        [&] { return !c.in_effect(m_window, state()) && gtk_widget_get_mapped(GTK_WIDGET(m_window)); }));
  }
  EXPECT_FALSE(app().exiting());
}

TEST_F(MenuWindowEntries, CloseWindowTakesTheWindowManagersRoad) {
  closing_honours_the_page_hold("Close Window");
}

TEST_F(MenuWindowEntries, QuitTakesTheWindowManagersRoad) {
  closing_honours_the_page_hold("Quit");
}

}  // namespace
}  // namespace veltrane::testing
