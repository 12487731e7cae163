/*
 * Sends menu commands from the page and checks the JSON they answer or the exact text they reject
 * with. `new` answers an array that starts with a resource id; that id, mostly together with a
 * kind, names the entry in later commands, and `items` lists children as resource id, menu id and
 * kind. menu_ok serves where the answer's value is wanted, menu where a rejection is expected.
 * Arguments are written as JavaScript source, which is why keys go unquoted and `channel('x')` can
 * stand among them.
 */
#include "commands/menu/menu_container.h"
#include "menu_page.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using MenuCommands = MenuTest;

// Makes one entry of three kinds first, so that a case can pair a live resource id with the wrong
// command, kind or child and fail for that reason alone.
TEST_F(MenuCommands, FailuresRejectWithTheirTexts) {
  auto submenu = menu_ok("new", "{kind: 'Submenu', options: {text: 'Sub'}, handler: channel('sub')}");
  auto check = menu_ok("new", "{kind: 'Check', options: {text: 'Tick'}, handler: channel('check')}");
  auto menu_pair = menu_ok("new", "{kind: 'Menu', handler: channel('menu')}");
  auto sub_rid = std::to_string(submenu[0].get<ResourceId>());
  auto check_rid = std::to_string(check[0].get<ResourceId>());
  auto menu_rid = std::to_string(menu_pair[0].get<ResourceId>());
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // The rows fail at different stages. Some arguments do not parse: `menu` differs from `Menu` in
  // case, and `true` fits no icon shape, whereas 'NoSuchIcon' parses as a path and is refused
  // later. A live id named with another kind reads as invalid, as the submenu's does under
  // `Check`. Others reach the menu itself: 'Ctrl++Shift' has an empty token between its two plus
  // signs, and the check entry was never added to the menu it is to be removed from.
  const Case cases[] = {
      {"new", "{kind: 'menu', handler: channel('x')}",
       "invalid args `kind` for command `new`: unknown variant `menu`, expected one of `Menu`, `MenuItem`, "
       "`Predefined`, `Submenu`, `Check`, `Icon`"},
      {"new", "{kind: 'MenuItem', options: {text: 'a'}}",
       "invalid args `handler` for command `new`: command new missing required key handler"},
      {"new", "{kind: 'Predefined', options: {text: 'a'}, handler: channel('x')}",
       "the `item` option is required for a `Predefined` menu item"},
      {"new", "{kind: 'MenuItem', options: {accelerator: 'Ctrl++Shift'}, handler: channel('x')}",
       "menu error: Found empty token while parsing accelerator: Ctrl++Shift"},
      {"text", "{rid: " + menu_rid + ", kind: 'Menu'}", "Unexpected menu kind"},
      {"popup", "{rid: " + check_rid + ", kind: 'Check'}", "Unexpected menu kind"},
      {"text", "{rid: " + sub_rid + ", kind: 'Check'}", "The resource id " + sub_rid + " is invalid."},
      {"append", "{rid: " + sub_rid + ", kind: 'Submenu', items: [[" + sub_rid + ", 'Submenu']]}",
       "menu error: Adding this submenu would create a cycle; a submenu cannot contain itself"},
      {"remove", "{rid: " + menu_rid + ", kind: 'Menu', item: [" + check_rid + ", 'Check']}",
       "menu error: This menu item is not a child of this `Menu` or `Submenu`"},
      {"set_accelerator", "{rid: " + check_rid + ", kind: 'Check', accelerator: 'Ctrl++Shift'}",
       "menu error: Found empty token while parsing accelerator: Ctrl++Shift"},
      {"append", "{rid: " + menu_rid + ", kind: 'Menu', items: [{id: 'no text'}]}",
       "invalid args `items` for command `append`: data did not match any variant of untagged enum MenuItem"},
      {"append", "{rid: " + menu_rid + ", kind: 'Menu', items: [{text: 'a', checked: 'yes'}]}",
       "invalid args `items` for command `append`: invalid type: string \"yes\", expected a boolean"},
      {"set_icon", "{rid: " + sub_rid + ", kind: 'Submenu', icon: true}",
       "invalid args `icon` for command `set_icon`: data did not match any variant of untagged enum "
       "MenuIcon"},
      {"set_icon", "{rid: " + sub_rid + ", kind: 'Submenu', icon: 'NoSuchIcon'}",
       "expected RGBA image data, found a file path"},
      {"set_as_app_menu", "{rid: " + sub_rid + "}", "The resource id " + sub_rid + " is invalid."},
  };
  for (const auto& c : cases) {
    auto result = menu(c.command, c.args);
    // These are expectations, not assertions, so one wrong text does not hide the rows after it;
    // the command and arguments tell which row failed.
    EXPECT_FALSE(result.ok) << c.command << " " << c.args;
    EXPECT_EQ(result.error, c.error) << c.command << " " << c.args;
  }
}

TEST_F(MenuCommands, AnswersOfTheEdgeCases) {
  auto menu_pair =
      menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'only'}]}, handler: channel('m')}");
  auto rid = std::to_string(menu_pair[0].get<ResourceId>());
  auto separator =
      menu_ok("new", "{kind: 'Predefined', options: {item: 'Separator'}, handler: channel('s')}");
  ASSERT_TRUE(separator.is_array());
  EXPECT_EQ(separator.size(), 2u);
  struct Case {
    std::string command;
    std::string args;
    Json expected;
  };
  // Each of these answers null instead of rejecting. The menu holds one item, at position 0, so
  // position 1 is just past its end.
  const Case cases[] = {
      {"remove_at", "{rid: " + rid + ", kind: 'Menu', position: 1}", nullptr},
      {"get", "{rid: " + rid + ", kind: 'Menu', id: 'absent'}", nullptr},
      {"popup", "{rid: " + rid + ", kind: 'Menu', window: 'nowhere'}", nullptr},
      {"set_as_window_menu", "{rid: " + rid + ", window: 'nowhere'}", nullptr},
      {"set_as_help_menu_for_nsapp", "{rid: 12345}", nullptr},
      {"set_as_windows_menu_for_nsapp", "{rid: 12345}", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_ok(c.command, c.args), c.expected) << c.command << " " << c.args;
  EXPECT_EQ(menu_bar_of(app(), "main"), nullptr) << "an unknown window label changes nothing";
}

TEST_F(MenuCommands, ItemsElementsBecomeTheFirstShapeThatFits) {
  auto menu_pair = menu_ok("new", "{kind: 'Menu', handler: channel('m')}");
  auto rid = std::to_string(menu_pair[0].get<ResourceId>());
  // Several elements fit more than one shape, which fixes the precedence. `checked` wins over
  // `icon` in the second, and `icon` wins over `items` in the first, so `items` makes a submenu
  // only where neither of the others is given.
  menu_ok("append", "{rid: " + rid +
                        ", kind: 'Menu', items: ["
                        "{text: 'icon', icon: 'Add', items: [{text: 'ignored'}]},"
                        "{text: 'check', checked: true, icon: 'Add', id: 'c'},"
                        "{text: 'sub', items: [{text: 'inner'}]},"
                        "{item: 'Copy', text: 'Copy it'},"
                        "{text: 'plain', accelerator: 'Ctrl+Shift+K'}]}");
  auto items = menu_ok("items", "{rid: " + rid + ", kind: 'Menu'}");
  ASSERT_EQ(items.size(), 5u) << items;
  const char* kinds[] = {"Icon", "Check", "Submenu", "Predefined", "MenuItem"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(items[i][2], kinds[i]) << items;
  EXPECT_EQ(items[1][1], "c");
  auto text_of = [&](std::size_t i) {
    // dump() writes the kind with its quotes, and a JSON string or number is also a valid
    // JavaScript literal.
    return menu_ok("text", "{rid: " + items[i][0].dump() + ", kind: " + items[i][2].dump() + "}");
  };
  EXPECT_EQ(text_of(3), "Copy it");
  EXPECT_EQ(text_of(4), "plain");
  // The first element became an icon entry, so its `items` were dropped and it cannot be asked for
  // children.
  EXPECT_EQ(menu("items", "{rid: " + items[0][0].dump() + ", kind: 'Icon'}").error, "Unexpected menu kind");
}

TEST_F(MenuCommands, InsertPrependAndRemoveKeepTheOrder) {
  auto menu_pair =
      menu_ok("new", "{kind: 'Menu', options: {items: [{text: 'c', id: 'c'}]}, handler: channel('m')}");
  auto rid = std::to_string(menu_pair[0].get<ResourceId>());
  // The given list keeps its own order in front of `c`: the result is a, b, c and not b, a, c.
  menu_ok("prepend", "{rid: " + rid + ", kind: 'Menu', items: [{text: 'a', id: 'a'}, {text: 'b', id: 'b'}]}");
  // Three items are there by now, so position 3 is the end, and d and e land after c in the order
  // given.
  menu_ok("insert", "{rid: " + rid +
                        ", kind: 'Menu', position: 3, items: [{text: 'd', id: 'd'}, {text: 'e', id: 'e'}]}");
  menu_ok("append", "{rid: " + rid + ", kind: 'Menu', items: [{text: 'f', id: 'f'}]}");
  // Joins the menu ids into one string by asking the menu afresh at each call, so a single
  // comparison covers both order and count.
  auto ids = [&] {
    std::string out;
    for (const auto& item : menu_ok("items", "{rid: " + rid + ", kind: 'Menu'}"))
      out += item[1].get<std::string>();
    return out;
  };
  EXPECT_EQ(ids(), "abcdef");
  // Positions count from zero: in abcdef position 1 is b, which leaves acdef. Removing e by its
  // resource id then gives acdf.
  auto removed = menu_ok("remove_at", "{rid: " + rid + ", kind: 'Menu', position: 1}");
  EXPECT_EQ(removed[1], "b");
  EXPECT_EQ(removed[2], "MenuItem");
  auto found = menu_ok("get", "{rid: " + rid + ", kind: 'Menu', id: 'e'}");
  menu_ok("remove", "{rid: " + rid + ", kind: 'Menu', item: [" + found[0].dump() + ", 'MenuItem']}");
  EXPECT_EQ(ids(), "acdf");
}

TEST_F(MenuCommands, EntryStateReadsBackAsSet) {
  auto check = menu_ok(
      "new",
      "{kind: 'Check', options: {text: 'Tick', checked: true, enabled: false}, handler: channel('c')}");
  // A 2 by 2 image needs 2 * 2 * 4 = 16 bytes of RGBA, the length of the array.
  auto icon = menu_ok("new",
                      "{kind: 'Icon', options: {text: 'Pic', icon: {rgba: new Array(16).fill(255), width: 2, "
                      "height: 2}}, handler: channel('i')}");
  auto check_ref = "rid: " + check[0].dump() + ", kind: 'Check'";
  auto icon_ref = "rid: " + icon[0].dump() + ", kind: 'Icon'";
  EXPECT_EQ(menu_ok("is_checked", "{rid: " + check[0].dump() + "}"), true);
  EXPECT_EQ(menu_ok("is_enabled", "{" + check_ref + "}"), false);
  // Each state is turned to the opposite of what the entry was made with, so an answer that merely
  // repeats the creation options would fail below.
  menu_ok("set_checked", "{rid: " + check[0].dump() + ", checked: false}");
  menu_ok("set_enabled", "{" + check_ref + ", enabled: true}");
  menu_ok("set_text", "{" + check_ref + ", text: 'Tock'}");
  EXPECT_EQ(menu_ok("is_checked", "{rid: " + check[0].dump() + "}"), false);
  EXPECT_EQ(menu_ok("is_enabled", "{" + check_ref + "}"), true);
  EXPECT_EQ(menu_ok("text", "{" + check_ref + "}"), "Tock");
  // The setters answer null on success. Accelerator and icon also accept null as a value.
  EXPECT_EQ(menu_ok("set_accelerator", "{" + icon_ref + ", accelerator: 'Ctrl+Shift+K'}"), nullptr);
  EXPECT_EQ(menu_ok("set_accelerator", "{" + icon_ref + ", accelerator: null}"), nullptr);
  EXPECT_EQ(menu_ok("set_icon", "{" + icon_ref + ", icon: null}"), nullptr);
  EXPECT_EQ(menu_ok("set_icon", "{" + icon_ref + ", icon: 'Folder'}"), nullptr);
  // Three bytes cannot fill the 16 that a 2 by 2 image takes, so the command has to reject.
  auto bad = menu("set_icon", "{" + icon_ref + ", icon: {rgba: [1, 2, 3], width: 2, height: 2}}");
  EXPECT_FALSE(bad.ok);
}

TEST_F(MenuCommands, SetAsAppMenuAnswersThePreviousMenu) {
  auto first = menu_ok("new", "{kind: 'Menu', options: {id: 'first'}, handler: channel('a')}");
  auto second = menu_ok("new", "{kind: 'Menu', options: {id: 'second'}, handler: channel('b')}");
  // No app menu was set before this one, so there is no previous menu to answer.
  EXPECT_EQ(menu_ok("set_as_app_menu", "{rid: " + first[0].dump() + "}"), nullptr);
  auto previous = menu_ok("set_as_app_menu", "{rid: " + second[0].dump() + "}");
  ASSERT_TRUE(previous.is_array()) << previous;
  EXPECT_EQ(previous[1], "first");
  EXPECT_NE(previous[0], first[0]) << "the previous menu is entered under a new resource id";
  // The new id must be usable like any other; the menu was made without items, hence the empty
  // array.
  EXPECT_EQ(menu_ok("items", "{rid: " + previous[0].dump() + ", kind: 'Menu'}"), Json::array());
}

TEST_F(MenuCommands, DefaultMenuReadsBackThroughItems) {
  auto menu_pair = menu_ok("create_default");
  auto top = menu_ok("items", "{rid: " + menu_pair[0].dump() + ", kind: 'Menu'}");
  ASSERT_EQ(top.size(), 3u) << top;
  struct Expected {
    const char* text;
    const char* id;  // nullptr: shell-assigned
    std::vector<std::string> entries;
  };
  const Expected expected[] = {
      {"Edit", nullptr, {"Undo", "Redo", "", "Cut", "Copy", "Paste", "Select All"}},
      {"Window", "__shell_window_menu__", {"Minimize", "Maximize", "Close Window"}},
      {"Help", "__shell_help_menu__", {"About Veltrane"}},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(top[i][2], "Submenu");
    // Ids assigned by the shell are not predictable, so only the two fixed ones are compared.
    if (expected[i].id) {
      EXPECT_EQ(top[i][1], expected[i].id);
    }
    auto ref = "rid: " + top[i][0].dump() + ", kind: 'Submenu'";
    EXPECT_EQ(menu_ok("text", "{" + ref + "}"), expected[i].text);
    auto entries = menu_ok("items", "{" + ref + "}");
    // Must stop the test on a mismatch, since the loop below indexes the expected texts by the
    // position of the actual entries.
    ASSERT_EQ(entries.size(), expected[i].entries.size()) << entries;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      EXPECT_EQ(entries[j][2], "Predefined");
      EXPECT_EQ(menu_ok("text", "{rid: " + entries[j][0].dump() + ", kind: 'Predefined'}"),
                expected[i].entries[j]);
    }
  }
}

// Only the `main` window is granted menu commands, so the other web view's entry is put into its
// table natively; naming it from `main` must fail all the same.
TEST_F(MenuCommands, ResourceIdsBelongToOneWebview) {
  // Copies the first configured window and changes only the label, because a second window
  // labelled `main` would be refused.
  auto definition = app().context().settings.app.windows.front();
  definition.label = "other";
  auto other = app().create_window(definition);
  ASSERT_TRUE(other) << other.error().message;
  ASSERT_TRUE(wait_for_load("other"));
  auto foreign = std::make_shared<Menu>("foreign", nullptr);
  ResourceId foreign_rid = app().webview("other")->resources().add(foreign);
  // Puts a menu into the table of `main` as well. If both tables numbered their entries alike, the
  // foreign id could find this menu and the lookup below would wrongly succeed.
  auto mine = menu_ok("new", "{kind: 'Menu', handler: channel('m')}");
  auto result = menu("items", "{rid: " + std::to_string(foreign_rid) + ", kind: 'Menu'}");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "The resource id " + std::to_string(foreign_rid) + " is invalid.");
  // The other direction: an id handed to `main` finds nothing in the other web view's table.
  EXPECT_EQ(app().webview("other")->resources().get(mine[0].get<ResourceId>()), nullptr);
  // The id is valid in this web view, yet the answer is the permission error, so the refusal does
  // not depend on the entry being absent.
  auto refused = menu("items", "{rid: " + std::to_string(foreign_rid) + ", kind: 'Menu'}", "other");
  EXPECT_EQ(refused.error, "Command plugin:menu|items not allowed by ACL");
}

}  // namespace
}  // namespace veltrane::testing
