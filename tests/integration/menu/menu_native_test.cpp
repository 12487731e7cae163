/*
 * Drives menus through the page-side menu commands and checks what GTK and the page make of them.
 * A test creates resources with "new", whose answer holds the rid at [0], attaches or pops up the
 * menu by that rid, and then finds the real widgets in the window. Activating a widget sends a
 * message to a page channel, and the test reads it back by polling. Commands and messages cross
 * between page and shell through the main loop, so whatever depends on them is awaited with
 * wait_until or wait_for_events. Tests that click, open popups or use the clipboard first require
 * a seat.
 */
#include "commands/menu/menu_container.h"
#include "menu_page.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using MenuNative = MenuTest;

// Answers nullptr for a label without a window. The handle is borrowed from the shell's window, so
// callers must not free it.
GtkWindow* gtk_window_of(Application& app, const std::string& label) {
  auto window = app.window(label);
  return window ? static_cast<GtkWindow*>(window->native_handle()) : nullptr;
}

// A key press as the window's key handling sees it, through the window's accelerator groups.
bool press_key(GtkWindow* window, guint keyval, GdkModifierType mods) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // Finds the physical keys that produce this keyval in the current layout. If the layout has
  // none, count stays 0 and the event below falls back to keycode 0 and group 0 instead of reading
  // keys[0].
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                    &count);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // The event owns a reference to its window, which gdk_event_free drops at the end. Without the
  // extra g_object_ref that call would take away a reference held by the widget.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = mods;
  event->key.keyval = keyval;
  event->key.hardware_keycode = count ? static_cast<guint16>(keys[0].keycode) : 0;
  event->key.group = count ? static_cast<guint8>(keys[0].group) : 0;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  g_free(keys);
  // The event goes straight to the window's accelerator and mnemonic lookup and is not queued, so
  // the focused webview does not receive it. The result tells whether something claimed the key.
  bool handled = gtk_window_activate_key(window, &event->key);
  gdk_event_free(event);
  return handled;
}

// Looks through all toplevels of the process, because the tests have no handle on a dialog the
// menu opens. Only a visible one counts, so a dialog that was merely hidden on closing reads as
// closed. The pointer is borrowed; only the list itself is freed.
GtkAboutDialog* open_about_dialog() {
  GtkAboutDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it && !found; it = it->next)
    if (GTK_IS_ABOUT_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      found = GTK_ABOUT_DIALOG(it->data);
  g_list_free(toplevels);
  return found;
}

// The shape of a channel message as the page records it. Indices count per channel from 0, so the
// third message of an item 'save' is {"message": "save", "index": 2}.
Json message(const std::string& id, int index) {
  return Json{{"message", id}, {"index", index}};
}

TEST_F(MenuNative, WindowMenuBarSitsAboveTheWebview) {
  auto* view = GTK_WIDGET(app().webview("main")->native_handle());
  // Taken before a bar exists, as the reference for the shift. If the webview starts at y = 0 and
  // the bar becomes 25 high, the bar must end at y = 0 and the webview at y = 25.
  GtkAllocation before;
  gtk_widget_get_allocation(view, &before);
  auto bar_menu = menu_ok("new",
                          "{kind: 'Menu', options: {items: [{text: 'File', items: [{text: 'Open'}]}]}, "
                          "handler: channel('m')}");
  // The command answers the menu it replaces, and this window had none yet, so the answer is null.
  EXPECT_EQ(menu_ok("set_as_window_menu", "{rid: " + bar_menu[0].dump() + "}"), nullptr);
  GtkWidget* bar = menu_bar_of(app(), "main");
  ASSERT_NE(bar, nullptr);
  // GTK assigns sizes in a later layout pass, so the positions are polled. A widget not yet laid
  // out reports a height of 1, which is why the bar must be higher than that before its numbers
  // count.
  ASSERT_TRUE(wait_until([&] {
    GtkAllocation bar_area, view_area;
    gtk_widget_get_allocation(bar, &bar_area);
    gtk_widget_get_allocation(view, &view_area);
    return bar_area.height > 1 && bar_area.y == before.y && view_area.y == before.y + bar_area.height;
  }));
  ASSERT_NE(find_entry(bar, "File"), nullptr);
  EXPECT_NE(find_entry(bar, "Open"), nullptr);

  // Replacing the window's menu answers the old one and leaves one bar.
  auto other = menu_ok(
      "new", "{kind: 'Menu', options: {id: 'other', items: [{text: 'Other'}]}, handler: channel('o')}");
  auto previous = menu_ok("set_as_window_menu", "{rid: " + other[0].dump() + ", window: 'main'}");
  // Menus are compared by element [1] of the pair. Element [0] is a rid, a handle under which a
  // menu can be reached, and this test makes no claim about its number.
  EXPECT_EQ(previous[1], bar_menu[1]);
  // The bar is looked up anew, since the pointer from before the replacement may no longer be
  // valid.
  bar = menu_bar_of(app(), "main");
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(find_entry(bar, "Other"), nullptr);
  EXPECT_EQ(find_entry(bar, "File"), nullptr);
}

TEST_F(MenuNative, ActivationSendsTheIdWithConsecutiveIndices) {
  auto item =
      menu_ok("new", "{kind: 'MenuItem', options: {id: 'save', text: 'Save'}, handler: channel('save')}");
  auto holder = menu_ok("new", "{kind: 'Menu', handler: channel('m')}");
  menu_ok("append",
          "{rid: " + holder[0].dump() + ", kind: 'Menu', items: [[" + item[0].dump() + ", 'MenuItem']]}");
  menu_ok("set_as_window_menu", "{rid: " + holder[0].dump() + "}");
  GtkWidget* entry = find_entry(menu_bar_of(app(), "main"), "Save");
  ASSERT_NE(entry, nullptr);
  // The three activations follow each other without a turn of the main loop between them.
  // Comparing the whole array afterwards checks that no message is lost, doubled or out of order.
  for (int i = 0; i < 3; ++i) gtk_menu_item_activate(GTK_MENU_ITEM(entry));
  auto seen = wait_for_events("save", 3);
  EXPECT_EQ(seen, Json::array({message("save", 0), message("save", 1), message("save", 2)}));
}

TEST_F(MenuNative, AcceleratorOfTheWindowMenuActivatesTheEntry) {
  auto menus =
      menu_ok("new",
              "{kind: 'Menu', options: {items: [{text: 'Edit', items: ["
              "{text: 'Kill', id: 'kill', accelerator: 'Ctrl+Shift+K', handler: channel('kill')}]}]},"
              " handler: channel('m')}");
  menu_ok("set_as_window_menu", "{rid: " + menus[0].dump() + "}");
  GtkWindow* window = gtk_window_of(app(), "main");
  // press_key needs the window's GdkWindow, which exists only once the window is realized. A
  // mapped bar shows that the window has come that far.
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(menu_bar_of(app(), "main")); }));
  // The shortcut is written with a capital K, but the press carries the lower-case keyval and the
  // Shift bit, the form in which GTK compares accelerators.
  EXPECT_TRUE(press_key(window, GDK_KEY_k, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_EQ(wait_for_events("kill", 1), Json::array({message("kill", 0)}));

  // Without the shortcut the key does nothing.
  auto items = menu_ok("items", "{rid: " + menus[0].dump() + ", kind: 'Menu'}");
  // Two steps down the tree: items[0] is the 'Edit' submenu and inner[0] is 'Kill', each with its
  // rid at [0]. The inline items were created without a rid of their own in the test, so "items"
  // is the way to reach them.
  auto inner = menu_ok("items", "{rid: " + items[0][0].dump() + ", kind: 'Submenu'}");
  menu_ok("set_accelerator", "{rid: " + inner[0][0].dump() + ", kind: 'MenuItem', accelerator: null}");
  // No wait is needed here: the command has already answered, and press_key reports at once
  // whether an accelerator matched.
  EXPECT_FALSE(press_key(window, GDK_KEY_k, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
}

TEST_F(MenuNative, CheckEntryTogglesBeforeThePageHears) {
  auto check =
      menu_ok("new", "{kind: 'Check', options: {id: 'wrap', text: 'Wrap'}, handler: channel('wrap')}");
  auto holder = menu_ok("new", "{kind: 'Menu', handler: channel('m')}");
  menu_ok("append",
          "{rid: " + holder[0].dump() + ", kind: 'Menu', items: [[" + check[0].dump() + ", 'Check']]}");
  menu_ok("set_as_window_menu", "{rid: " + holder[0].dump() + "}");
  GtkWidget* entry = find_entry(menu_bar_of(app(), "main"), "Wrap");
  ASSERT_NE(entry, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(entry));
  // Read directly after the activation, before the main loop runs again, so the mark must change
  // within the activation itself. The model is asked next, and must agree with the widget.
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)));
  EXPECT_EQ(menu_ok("is_checked", "{rid: " + check[0].dump() + "}"), true);
  EXPECT_EQ(wait_for_events("wrap", 1), Json::array({message("wrap", 0)}));
  // Setting the mark from the page is no activation.
  menu_ok("set_checked", "{rid: " + check[0].dump() + ", checked: false}");
  // In GTK 3, changing the mark of a check item by code emits the same "activate" signal as a
  // click. The shell has to tell the two apart, or the page would hear an echo of its own command.
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)));
  // A message that should not come cannot be waited for. The loop runs for a while to give a wrong
  // one time to arrive, and the count must still be 1.
  pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(events("wrap").size(), 1u);
}

TEST_F(MenuNative, TwoItemsWithOneIdDeliverToTheLastChannel) {
  auto holder = menu_ok("new",
                        "{kind: 'Menu', options: {items: ["
                        "{text: 'One', id: 'same', handler: channel('first')},"
                        "{text: 'Two', id: 'same', handler: channel('second')}]}, handler: channel('m')}");
  menu_ok("set_as_window_menu", "{rid: " + holder[0].dump() + "}");
  GtkWidget* bar = menu_bar_of(app(), "main");
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(bar, "One")));
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(bar, "Two")));
  // Both messages carry the id 'same', so the page cannot tell the entries apart. They share one
  // channel and therefore one count: 'One' gets index 0 and 'Two' index 1.
  EXPECT_EQ(wait_for_events("second", 2), Json::array({message("same", 0), message("same", 1)}));
  EXPECT_EQ(events("first"), Json::array());
}

TEST_F(MenuNative, ClosingAndDroppingAnItemStopsItsDeliveries) {
  auto item =
      menu_ok("new", "{kind: 'MenuItem', options: {id: 'gone', text: 'Gone'}, handler: channel('gone')}");
  auto holder = menu_ok("new", "{kind: 'Menu', handler: channel('m')}");
  menu_ok("append",
          "{rid: " + holder[0].dump() + ", kind: 'Menu', items: [[" + item[0].dump() + ", 'MenuItem']]}");
  menu_ok("set_as_window_menu", "{rid: " + holder[0].dump() + "}");
  // A weak pointer watches the model without keeping it alive. The shared pointer from the
  // resource table is a temporary and is gone after this statement, so what remains are the
  // shell's own owners.
  std::weak_ptr<MenuEntry> model =
      app().webview("main")->resources().get_as<MenuEntry>(item[0].get<ResourceId>());
  ASSERT_FALSE(model.expired());
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(menu_bar_of(app(), "main"), "Gone")));
  ASSERT_EQ(wait_for_events("gone", 1).size(), 1u);

  auto close = [&](const Json& rid) {
    auto closed = invoke("plugin:resources|close", Json{{"rid", rid}});
    EXPECT_TRUE(closed.ok) << closed.error;
  };
  // Closing the rid drops the page's hold on the item. The menu it was appended to still owns it,
  // so the model has to survive this step.
  close(item[0]);
  EXPECT_FALSE(model.expired()) << "the parent still holds the item";
  // Removal answers the item as a resource again, under a rid that holds it once more. That rid
  // must be closed too before the last owner is gone and the model can expire.
  auto removed = menu_ok("remove_at", "{rid: " + holder[0].dump() + ", kind: 'Menu', position: 0}");
  close(removed[0]);
  EXPECT_TRUE(model.expired());
  EXPECT_EQ(find_entry(menu_bar_of(app(), "main"), "Gone"), nullptr);
  // The channel ends with the item: its end notice counts the one message.
  auto seen = wait_for_events("gone", 2);
  // The end notice takes the next index after the messages sent: one message went out with index
  // 0, so the end carries 1. A receiver can tell from it that nothing is still on the way.
  EXPECT_EQ(seen, Json::array({message("gone", 0), Json{{"end", true}, {"index", 1}}}));
}

TEST_F(MenuNative, AppMenuReachesWindowsWithoutTheirOwnAndLaterOnes) {
  auto app_menu =
      menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'Everywhere'}]}, handler: channel('a')}");
  EXPECT_EQ(menu_ok("set_as_app_menu", "{rid: " + app_menu[0].dump() + "}"), nullptr);
  ASSERT_NE(menu_bar_of(app(), "main"), nullptr);
  EXPECT_NE(find_entry(menu_bar_of(app(), "main"), "Everywhere"), nullptr);

  // This is a copy, so the new label does not change the application's settings. The rest of the
  // first configured window is reused as it is.
  auto definition = app().context().settings.app.windows.front();
  definition.label = "later";
  ASSERT_TRUE(app().create_window(definition));
  // No menu command runs between creating the window and this lookup, so the application menu must
  // be attached while the window is created.
  GtkWidget* later_bar = menu_bar_of(app(), "later");
  ASSERT_NE(later_bar, nullptr);
  EXPECT_NE(find_entry(later_bar, "Everywhere"), nullptr);

  // A window menu of its own stays when the application menu changes.
  auto own = menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'Mine'}]}, handler: channel('o')}");
  // Without a 'window' argument the menu goes to the window of the calling page, here "main". The
  // window "later" keeps following the application menu, which the two last checks tell apart.
  menu_ok("set_as_window_menu", "{rid: " + own[0].dump() + "}");
  auto next = menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'Next'}]}, handler: channel('n')}");
  auto previous = menu_ok("set_as_app_menu", "{rid: " + next[0].dump() + "}");
  EXPECT_EQ(previous[1], app_menu[1]);
  EXPECT_NE(find_entry(menu_bar_of(app(), "main"), "Mine"), nullptr);
  EXPECT_NE(find_entry(menu_bar_of(app(), "later"), "Next"), nullptr);
}

TEST_F(MenuNative, AboutEntryOpensTheApplicationsDialogAndCloses) {
  auto defaults = menu_ok("create_default");
  menu_ok("set_as_window_menu", "{rid: " + defaults[0].dump() + "}");
  GtkWidget* about = find_entry(menu_bar_of(app(), "main"), "About Veltrane");
  ASSERT_NE(about, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(about));
  GtkAboutDialog* dialog = nullptr;
  // The assignment inside the condition keeps the dialog that ended the wait, so the checks below
  // work on it without a second search.
  ASSERT_TRUE(wait_until([&] { return (dialog = open_about_dialog()) != nullptr; }));
  EXPECT_STREQ(gtk_about_dialog_get_program_name(dialog), "Veltrane");
  EXPECT_STREQ(gtk_about_dialog_get_version(dialog), "2.3.0");
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
  // This is the response GTK gives when the user closes a dialog by its window frame. The pointer
  // is not used afterwards, since the dialog may be destroyed.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  EXPECT_TRUE(wait_until([] { return open_about_dialog() == nullptr; }));
}

// The picture the dialog's image widget shows: width and height of its pixbuf.
void find_logo(GtkWidget* widget, gpointer found) {
  // An image given by icon name has another storage type and is passed over, so a themed
  // placeholder leaves `found` untouched. The caller's Json then stays null and its comparison
  // fails.
  if (GTK_IS_IMAGE(widget) && gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF) {
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(widget));
    *static_cast<Json*>(found) = Json::array({gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)});
  } else if (GTK_IS_CONTAINER(widget)) {
    // gtk_container_forall also visits internal children, which gtk_container_foreach leaves out.
    // The function passes itself as the callback and so walks the whole widget tree.
    gtk_container_forall(GTK_CONTAINER(widget), find_logo, found);
  }
}

TEST_F(MenuNative, AboutDialogShowsItsIconAtTheIconsSizeUpToTheLogoSize) {
  int logo_size = 0;
  gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &logo_size, nullptr);
  // The expected sizes below are worked out for 48 pixels. Another size would make them
  // meaningless, so the test stops here first.
  ASSERT_EQ(logo_size, 48);
  struct Case {
    int width;
    int height;
    Json shown;
  };
  // Icons that fit in 48x48 keep their size, even when both sides are smaller. Larger ones shrink
  // by the longer side with the proportions kept: 200x100 is scaled by 48/200 to 48x24, and 64x128
  // by 48/128 to 24x48.
  const Case cases[] = {
      {32, 32, {32, 32}}, {48, 20, {48, 20}}, {10, 40, {10, 40}}, {200, 100, {48, 24}}, {64, 128, {24, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Four values per pixel, so the 32x32 icon needs an array of 4096. Page script builds it,
    // which keeps the command text short.
    const std::string icon = "{rgba: new Array(" + std::to_string(c.width * c.height * 4) +
                             ").fill(200), width: " + std::to_string(c.width) +
                             ", height: " + std::to_string(c.height) + "}";
    auto holder = menu_ok("new",
                          "{kind: 'Menu', options: {items: [{text: 'Help', items: [{item: {About: {name: "
                          "'Logo', icon: " +
                              icon + "}}}]}]}, handler: channel('m')}");
    menu_ok("set_as_window_menu", "{rid: " + holder[0].dump() + "}");
    GtkWidget* entry = find_entry(menu_bar_of(app(), "main"), "About Logo");
    ASSERT_NE(entry, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(entry));
    GtkAboutDialog* dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = open_about_dialog()) != nullptr; }));
    Json shown;
    find_logo(GTK_WIDGET(dialog), &shown);
    EXPECT_EQ(shown, c.shown);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    // The dialog must be gone before the next round, or open_about_dialog could find this one
    // again and measure the wrong picture.
    ASSERT_TRUE(wait_until([] { return open_about_dialog() == nullptr; }));
  }
}

// Without a logo or a name of their own, both about dialogs show the application's icon (never the
// theme's missing-image placeholder) and its product name.
TEST_F(MenuNative, AboutDialogsWithoutLogoOrNameShowTheApplicationsIconAndName) {
  auto defaults = menu_ok("create_default");
  auto page_menu = menu_ok("new",
                           "{kind: 'Menu', options: {items: [{text: 'Help', items: [{item: {About: null}}]}]}, "
                           "handler: channel('m')}");
  struct Case {
    const char* menu;
    Json rid;
    const char* entry;
  };
  // A page's record without a name leaves the entry as plain "About", while the default menu names
  // the product. The dialog title is the same for both.
  const Case cases[] = {{"default menu", defaults[0], "About Veltrane"}, {"page's record", page_menu[0], "About"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    menu_ok("set_as_window_menu", "{rid: " + c.rid.dump() + "}");
    GtkWidget* entry = find_entry(menu_bar_of(app(), "main"), c.entry);
    ASSERT_NE(entry, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(entry));
    GtkAboutDialog* dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = open_about_dialog()) != nullptr; }));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "About Veltrane");
    // A logo set by icon name would be looked up in the theme. Null here, together with the pixbuf
    // size below, shows that the picture comes from the application itself.
    EXPECT_EQ(gtk_about_dialog_get_logo_icon_name(dialog), nullptr);
    Json shown;
    find_logo(GTK_WIDGET(dialog), &shown);
    const auto& icon = *app().context().default_window_icon;
    EXPECT_EQ(shown, Json::array({icon.width, icon.height}));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    ASSERT_TRUE(wait_until([] { return open_about_dialog() == nullptr; }));
  }
  EXPECT_STREQ(g_get_application_name(), "Veltrane");
}

TEST_F(MenuNative, EditEntriesActOnTheFocusedWebview) {
  // The clipboard needs a seat.
  VELTRANE_NEEDS_SEAT();
  auto defaults = menu_ok("create_default");
  menu_ok("set_as_window_menu", "{rid: " + defaults[0].dump() + "}");
  auto typed = run_js(
      "const input = document.createElement('input'); input.id = 'field'; input.value = 'hello';"
      "document.body.append(input); input.focus(); return document.activeElement.id;");
  ASSERT_EQ(typed.value, "field") << typed.error;
  // Focus inside the document is not enough: the entries act on the webview that has GTK's focus,
  // so the widget has to take it as well.
  gtk_widget_grab_focus(GTK_WIDGET(app().webview("main")->native_handle()));
  GtkWidget* bar = menu_bar_of(app(), "main");
  auto field = [&] { return run_js("return document.getElementById('field').value;").value; };
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(bar, "Select All")));
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(bar, "Cut")));
  // The web process carries out editing commands on its own time, so the field is polled after
  // each step. Undo is chosen only when the cut has taken effect; otherwise there might be nothing
  // to undo.
  EXPECT_TRUE(wait_until([&] { return field() == ""; }));
  gtk_menu_item_activate(GTK_MENU_ITEM(find_entry(bar, "Undo")));
  EXPECT_TRUE(wait_until([&] { return field() == "hello"; }));
}

TEST_F(MenuNative, PopupShowsAContextMenuOfTheContainer) {
  VELTRANE_NEEDS_SEAT();
  auto context =
      menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'Cut here'}]}, handler: channel('c')}");
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window_of(app(), "main"))); }));
  EXPECT_EQ(menu_ok("popup", "{rid: " + context[0].dump() + ", kind: 'Menu', at: {Logical: {x: 20, y: 30}}}"),
            nullptr);
  auto model = app().webview("main")->resources().get_as<MenuContainer>(context[0].get<ResourceId>());
  // A container can have several shells, such as a bar and a popup, so a visible GtkMenu among
  // them is what shows that the popup is open.
  ASSERT_TRUE(wait_until([&] {
    for (GtkMenuShell* shell : model->shells())
      if (GTK_IS_MENU(shell) && gtk_widget_get_visible(GTK_WIDGET(shell))) return true;
    return false;
  }));
}

TEST_F(MenuNative, AContextMenuEntryIsChosenByAClick) {
  VELTRANE_NEEDS_SEAT();
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window_of(app(), "main"))); }));
  // Opened near the window's corner and far from it.
  for (const char* at : {"{Logical: {x: 20, y: 30}}", "{Logical: {x: 900, y: 600}}"}) {
    SCOPED_TRACE(at);
    auto context =
        menu_ok("new",
                "{kind: 'Menu', options: {items: [{text: 'Copy here', id: 'copy', handler: channel('copy')},"
                " {text: 'Cut here', id: 'cut', handler: channel('cut')}]}, handler: channel('c')}");
    menu_ok("popup", "{rid: " + context[0].dump() + ", kind: 'Menu', at: " + at + "}");
    auto model = app().webview("main")->resources().get_as<MenuContainer>(context[0].get<ResourceId>());
    GtkWidget* entry = nullptr;
    // The entry is searched in the visible popup only, because a click needs a widget that is on
    // screen.
    ASSERT_TRUE(wait_until([&] {
      for (GtkMenuShell* shell : model->shells())
        if (GTK_IS_MENU(shell) && gtk_widget_get_visible(GTK_WIDGET(shell)))
          entry = find_entry(GTK_WIDGET(shell), "Cut here");
      return entry != nullptr;
    }));
    ASSERT_TRUE(click(entry));
    // Each round calls channel('cut') again, which empties its list and starts a new channel. The
    // index is therefore 0 in the second round too.
    EXPECT_EQ(wait_for_events("cut", 1), Json::array({message("cut", 0)}));
    EXPECT_EQ(events("copy"), Json::array());
  }
}

TEST_F(MenuNative, PopupClosesTheOpenOneFirstAndWarnsOfNothing) {
  VELTRANE_NEEDS_SEAT();
  // Warnings collected before this point would otherwise count against the popups.
  toolkit_warnings().clear();
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window_of(app(), "main"))); }));
  auto shown = [&](const Json& pair) {
    auto model = app().webview("main")->resources().get_as<MenuContainer>(pair[0].get<ResourceId>());
    for (GtkMenuShell* shell : model->shells())
      if (GTK_IS_MENU(shell) && gtk_widget_get_visible(GTK_WIDGET(shell))) return true;
    return false;
  };
  auto first = menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'First'}]}, handler: channel('a')}");
  auto second = menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'Second'}]}, handler: channel('b')}");
  menu_ok("popup", "{rid: " + first[0].dump() + ", kind: 'Menu', at: {Logical: {x: 20, y: 30}}}");
  ASSERT_TRUE(wait_until([&] { return shown(first); }));
  menu_ok("popup", "{rid: " + second[0].dump() + ", kind: 'Menu', at: {Physical: {x: 200, y: 100}}}");
  // Both conditions are tested in the same poll, so a moment in which both menus or neither is
  // open does not pass.
  ASSERT_TRUE(wait_until([&] { return shown(second) && !shown(first); }));
  // Once more from the start: the first comes back and the second goes.
  menu_ok("popup", "{rid: " + first[0].dump() + ", kind: 'Menu'}");
  ASSERT_TRUE(wait_until([&] { return shown(first) && !shown(second); }));
  EXPECT_EQ(toolkit_warnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace veltrane::testing
