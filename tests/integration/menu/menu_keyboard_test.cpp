// Accelerators pressed on the keyboard (the X server's US layout, or the US keyboard on sway's
// seat), matched by the toolkit against the window's menu bar.
#include "menu_page.h"

namespace veltrane::testing {
namespace {

class MenuKeyboard : public MenuTest {
 protected:
  GtkWindow* window() { return static_cast<GtkWindow*>(app().window("main")->native_handle()); }

  // Presses `keys` (xdotool's key syntax) with the window focused.
  void press(const std::string& keys) { ASSERT_TRUE(press_keys(window(), keys)) << keys; }
};

TEST_F(MenuKeyboard, EveryAcceleratorFiresWhenItsKeysArePressed) {
  struct Case {
    const char* accelerator;
    const char* keys;
    // Why the keys cannot be pressed on Wayland, for keys no key of the US keymap gives.
    const char* x11_only = nullptr;
  };
  // On Wayland the compositor alone sets the keymap, so no client can lend a key code the way
  // xdotool does.
  constexpr const char* kNoKeyOnWayland =
      "no key of the US keymap gives it, and only the compositor maps keys";
  const Case cases[] = {
      {"Shift+Space", "shift+space"},
      {"Ctrl+Shift+K", "ctrl+shift+k"},
      {"Ctrl+K", "ctrl+k"},
      {"Ctrl+1", "ctrl+1"},
      {"Ctrl+Shift+1", "ctrl+shift+1"},
      {"Shift+Digit2", "shift+2"},
      {"Alt+Shift+9", "alt+shift+9"},
      {"Ctrl+Shift+Equal", "ctrl+shift+equal"},
      {"Ctrl+Shift+Slash", "ctrl+shift+slash"},
      {"Ctrl+Shift+BracketLeft", "ctrl+shift+bracketleft"},
      {"Ctrl+Shift+]", "ctrl+shift+bracketright"},
      {"Ctrl+Shift+Backslash", "ctrl+shift+backslash"},
      {"Ctrl+Shift+Quote", "ctrl+shift+apostrophe"},
      {"Ctrl+Shift+Semicolon", "ctrl+shift+semicolon"},
      {"Ctrl+Shift+Comma", "ctrl+shift+comma"},
      {"Ctrl+Shift+Period", "ctrl+shift+period"},
      {"Ctrl+Shift+Minus", "ctrl+shift+minus"},
      {"Ctrl+Shift+Backquote", "ctrl+shift+grave"},
      {"Ctrl+Plus", "ctrl+shift+equal"},
      {"Ctrl+Shift+Tab", "ctrl+shift+Tab"},
      {"Ctrl+Tab", "ctrl+Tab"},
      {"Ctrl+CapsLock", "ctrl+Caps_Lock"},
      {"Ctrl+ScrollLock", "ctrl+Scroll_Lock"},
      {"Shift+F5", "shift+F5"},
      {"Ctrl+Shift+ArrowUp", "ctrl+shift+Up"},
      {"Ctrl+Shift+Enter", "ctrl+shift+Return"},
      {"Ctrl+NumpadAdd", "ctrl+KP_Add"},
      {"Ctrl+Shift+Delete", "ctrl+shift+Delete"},
      {"Ctrl+Num5", "ctrl+KP_5"},
      {"Alt+F35", "alt+F35", kNoKeyOnWayland},
      // Keys the X server's keyboard lacks: xdotool lends them a spare key code for the press.
      {"Ctrl+IntlBackslash", "ctrl+less"},
      {"Ctrl+IntlYen", "ctrl+yen", kNoKeyOnWayland},
      {"Shift+Copy", "shift+XF86Copy"},
      {"Undo", "Undo"},
      {"Ctrl+Lang1", "ctrl+Hangul"},
      {"Ctrl+Convert", "ctrl+Henkan_Mode"},
      {"Ctrl+Props", "ctrl+0x1005ff70"},
      {"Fn", "0x100811d0"},
      {"Ctrl+ShiftLeft", "ctrl+Shift_L"},
      // Last: it turns Num Lock on.
      {"Ctrl+NumLock", "ctrl+Num_Lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accelerator);
    if (c.x11_only && on_wayland()) continue;
    auto menus =
        menu_ok("new",
                "{kind: 'Menu', options: {items: [{text: 'Keys', items: [{text: 'Entry', id: 'entry', "
                "accelerator: " +
                    Json(c.accelerator).dump() +
                    ", handler: channel('entry')}]}]}, handler: "
                    "channel('m')}");
    menu_ok("set_as_window_menu", "{rid: " + menus[0].dump() + "}");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(menu_bar_of(app(), "main")); }));
    // Pressed again only when the focus came too late on a loaded machine.
    Json seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
      press(c.keys);
      if (wait_until(
              [&] {
                seen = events("entry");
                return !seen.empty();
              },
              std::chrono::milliseconds(4000)))
        break;
    }
    ASSERT_FALSE(seen.empty()) << "pressing " << c.keys << " did not activate the entry";
    for (const auto& heard : seen) EXPECT_EQ(heard["message"], "entry");
  }
}

// "&" marks a mnemonic: Alt and the marked letter open the top-level menu, the marked letter of an
// entry then chooses it; "&&" reads as one ampersand and a text without marks stays as it is.
TEST_F(MenuKeyboard, AltAndAMarkedLetterOpenTheMenuAndChooseTheEntry) {
  auto menus = menu_ok("new",
                       "{kind: 'Menu', options: {items: [{text: '&File', items: ["
                       "{text: 'Save_As', id: 'save'}, {text: 'Fish && &Chips', id: 'chips', "
                       "handler: channel('chips')}]}]}, handler: channel('m')}");
  menu_ok("set_as_window_menu", "{rid: " + menus[0].dump() + "}");
  GtkWidget* bar = menu_bar_of(app(), "main");
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(bar); }));
  GtkWidget* file = find_entry(bar, "File");
  ASSERT_NE(file, nullptr) << "the mark is not shown";
  EXPECT_NE(find_entry(bar, "Save_As"), nullptr);
  EXPECT_NE(find_entry(bar, "Fish & Chips"), nullptr);
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file));
  // Pressed again only when the focus came too late on a loaded machine.
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    press("alt+f");
    opened = wait_until([&] { return gtk_widget_get_mapped(submenu); }, std::chrono::milliseconds(4000));
  }
  ASSERT_TRUE(opened) << "Alt+F did not open the File menu";
  press("c");
  auto seen = wait_for_events("chips", 1);
  ASSERT_EQ(seen.size(), 1u) << "C did not choose the marked entry";
  EXPECT_EQ(seen[0]["message"], "chips");
}

}  // namespace
}  // namespace veltrane::testing
