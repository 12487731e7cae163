/*
 * Compares the built-in access table with a list of keys kept by hand, so that any change to the
 * grant has to be made in both places. One authority is built for the whole suite and the tests
 * only read its table. They check the set of keys in both directions, then the shape of each
 * entry, then that lookups are exact, and last that the remaining parts of the table are empty.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "permissions/access_authority.h"

namespace veltrane {
namespace {

// The grant as the page sees it, written out by hand.
const std::set<std::string, std::less<>> kGrantedKeys = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|shell_version",
    "plugin:app|version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:path|resolve_external_bin",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_templated",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_native_icon",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_show_menu_on_right_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:tray|show_menu",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

// Holds the authority in a static member, because the suite-wide set-up runs without a fixture
// object.
class BuiltinTable : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = make_access_authority();
    // Stops before value() is taken from a failed result, which would leave s_authority null.
    ASSERT_TRUE(made) << made.error().message;
    s_authority = std::move(made).value();
  }
  // Releases the authority when the suite ends instead of at static destruction.
  static void TearDownTestSuite() { s_authority.reset(); }
  // The reference belongs to the shared authority and lasts until the suite is torn down. It needs
  // a successful set-up, as the pointer is not checked.
  const AccessTable& table() const { return s_authority->table(); }

  static std::shared_ptr<const AccessAuthority> s_authority;
};

// A static data member that isn't inline needs this definition outside the class. It starts out
// null.
std::shared_ptr<const AccessAuthority> BuiltinTable::s_authority;

// Key by key first, so a drift names the key; the fixed total after.
TEST_F(BuiltinTable, AllowsExactlyTheGrantedKeys) {
  std::set<std::string, std::less<>> actual;
  // Only the keys are collected here; the next test looks at the entries.
  for (const auto& [key, entries] : table().allowed) actual.insert(key);
  // The two loops check one direction each, and their checks are non-fatal, so one run lists all
  // keys that differ.
  for (const auto& key : actual) EXPECT_TRUE(kGrantedKeys.contains(key)) << key << " is granted but not listed here";
  for (const auto& key : kGrantedKeys) EXPECT_TRUE(actual.contains(key)) << key << " is listed here but not granted";
  // Counts the list above, not the table. With both loops passing the two sets are equal, so the
  // table has 97 keys as well. Granting another command means adding its key to the list and
  // raising this number.
  EXPECT_EQ(kGrantedKeys.size(), 97u);
}

TEST_F(BuiltinTable, EachKeyHasOneEntryForWindowMainFromLocalPages) {
  for (const auto& [key, entries] : table().allowed) {
    // Fatal because front() on an empty vector is undefined; the same goes for the windows check
    // below.
    ASSERT_EQ(entries.size(), 1u) << key;
    const AccessEntry& entry = entries.front();
    ASSERT_EQ(entry.windows.size(), 1u) << key;
    EXPECT_EQ(entry.windows.front().text(), "main") << key;
    // With no webview patterns, an entry can match through its window label only.
    EXPECT_TRUE(entry.webviews.empty()) << key;
    // Pages from a remote address therefore match none of these entries.
    EXPECT_EQ(entry.origin.kind(), OriginKind::local) << key;
    EXPECT_EQ(entry.scope_id, std::nullopt) << key;
  }
}

TEST_F(BuiltinTable, LeavesOutUngrantedCommandsAndInexactKeys) {
  // The first group names commands that are not granted. The others are near misses of the granted
  // "plugin:window|title": another case, a trailing space, an extra part, no command, no plug-in.
  // They show that lookup neither trims, folds case nor matches prefixes.
  const std::string_view absent[] = {
      "plugin:window|set_title",
      "plugin:window|close",
      "plugin:window|start_dragging",
      "plugin:app|exit",
      "plugin:webview|set_webview_zoom",
      "plugin:log|log",
      "plugin:Window|title",
      "plugin:window|title ",
      "plugin:window|title|x",
      "plugin:window",
      "title",
      "plugin:webview|create_webview_window",
  };
  for (std::string_view key : absent) {
    // An unknown key yields no value at all, which is different from an empty list of entries.
    EXPECT_EQ(table().allowed_entries(key), std::nullopt) << key;
  }
  // Covers the whole log plug-in, where the list above tries just one of its commands.
  for (const auto& [key, entries] : table().allowed) EXPECT_FALSE(key.starts_with("plugin:log|")) << key;
}

TEST_F(BuiltinTable, HasNoDeniedEntriesScopesOrAppPermissions) {
  // No key is denied, so what the page may call follows from the allowed keys alone.
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  EXPECT_TRUE(table().global_scopes.empty());
  // The table grants nothing to app commands, yet the decision tests route "do_something" from a
  // local page with this same authority.
  EXPECT_FALSE(table().has_app_permissions);
}

}  // namespace
}  // namespace veltrane
