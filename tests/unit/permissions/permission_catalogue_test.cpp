/*
 * Compares the built-in permission catalogue with a table written out by hand, then checks the
 * builder's error messages on small faulty sources. The fixture builds a whole access authority
 * and reads the catalogue through it, so the checks see the data that decisions use. One test
 * compares each manifest's size and default set, another derives each permission's name from its
 * command, and a third looks closely at one command. A permission added to or removed from the
 * catalogue therefore needs a matching change in the table and in the total.
 */
#include "permissions/permission_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "permissions/access_authority.h"
#include "permissions/builtin_catalogue.h"

namespace veltrane {
namespace {

using Members = std::vector<std::string>;

// One expected manifest. The number of permissions counts allow and deny entries separately, so a
// command adds two.
struct ManifestCase {
  std::string key;
  std::size_t permissions;
  Members defaults;
};

// `core` has no permissions of its own; its default set names the default sets of other manifests
// by their full key, while the others name their own permissions without a prefix. For example,
// `core:event` has four commands, hence 8 permissions, and all four allow entries are in its
// default set.
const ManifestCase kManifests[] = {
    {"core",
     0,
     {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
      "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
      "core:tray:default"}},
    {"core:app",
     36,
     {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
      "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
    {"core:event", 8, {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
    {"core:image", 10, {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
    {"core:menu",
     44,
     {"allow-new",
      "allow-append",
      "allow-prepend",
      "allow-insert",
      "allow-remove",
      "allow-remove-at",
      "allow-items",
      "allow-get",
      "allow-popup",
      "allow-create-default",
      "allow-set-as-app-menu",
      "allow-set-as-window-menu",
      "allow-text",
      "allow-set-text",
      "allow-is-enabled",
      "allow-set-enabled",
      "allow-set-accelerator",
      "allow-set-as-windows-menu-for-nsapp",
      "allow-set-as-help-menu-for-nsapp",
      "allow-is-checked",
      "allow-set-checked",
      "allow-set-icon"}},
    {"core:path",
     18,
     {"allow-resolve-directory", "allow-resolve-external-bin", "allow-resolve", "allow-normalize",
      "allow-join", "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
    {"core:resources", 2, {"allow-close"}},
    {"core:tray",
     32,
     {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
      "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
      "allow-set-icon-templated", "allow-set-native-icon", "allow-set-show-menu-on-left-click",
      "allow-set-show-menu-on-right-click", "allow-show-menu", "allow-set-icon-as-template",
      "allow-set-icon-with-as-template"}},
    {"core:webview",
     36,
     {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
      "allow-internal-toggle-devtools"}},
    {"core:window", 158, {"allow-get-all-windows",    "allow-scale-factor",
                          "allow-inner-position",     "allow-outer-position",
                          "allow-inner-size",         "allow-outer-size",
                          "allow-is-fullscreen",      "allow-is-minimized",
                          "allow-is-maximized",       "allow-is-focused",
                          "allow-is-decorated",       "allow-is-resizable",
                          "allow-is-maximizable",     "allow-is-minimizable",
                          "allow-is-closable",        "allow-is-visible",
                          "allow-is-enabled",         "allow-title",
                          "allow-current-monitor",    "allow-primary-monitor",
                          "allow-monitor-from-point", "allow-available-monitors",
                          "allow-cursor-position",    "allow-theme",
                          "allow-is-always-on-top",   "allow-activity-name",
                          "allow-scene-identifier",   "allow-internal-toggle-maximize"}},
    {"log", 2, {"allow-log"}},
};

class BuiltinCatalogue : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests never reach catalogue() with an
  // empty pointer.
  void SetUp() override {
    auto authority = make_access_authority();
    ASSERT_TRUE(authority) << authority.error().message;
    m_authority = std::move(authority).value();
  }
  // The reference points into the authority and stays valid only while the fixture holds it.
  const PermissionCatalogue& catalogue() const { return m_authority->catalogue(); }

  std::shared_ptr<const AccessAuthority> m_authority;
};

TEST_F(BuiltinCatalogue, HoldsElevenManifestsWithTheirDefaultSetsInStoredOrder) {
  // Equal sizes together with a successful lookup of each distinct key below prove that the
  // catalogue holds no manifest beyond the table.
  ASSERT_EQ(catalogue().manifests.size(), std::size(kManifests));
  for (const ManifestCase& expected : kManifests) {
    const PermissionManifest* manifest = catalogue().find(expected.key);
    ASSERT_NE(manifest, nullptr) << expected.key;
    EXPECT_EQ(manifest->key, expected.key);
    EXPECT_EQ(manifest->permissions.size(), expected.permissions) << expected.key;
    ASSERT_TRUE(manifest->default_set) << expected.key;
    EXPECT_EQ(manifest->default_set->identifier, "default");
    EXPECT_EQ(manifest->default_set->description, "");
    // Compares vectors, so a changed order fails as surely as a missing member.
    EXPECT_EQ(manifest->default_set->members, expected.defaults) << expected.key;
    EXPECT_TRUE(manifest->named_sets.empty()) << expected.key;
    EXPECT_FALSE(manifest->global_scope_schema) << expected.key;
  }
}

// Rebuilds each identifier from the command it governs. The command `get_by_id` with the allow
// effect must be stored as `allow-get-by-id`, because underscores in commands become hyphens in
// identifiers.
TEST_F(BuiltinCatalogue, EveryPermissionAllowsOrDeniesExactlyOneCommand) {
  std::size_t total = 0;
  for (const auto& [key, manifest] : catalogue().manifests) {
    for (const auto& [identifier, permission] : manifest.permissions) {
      ++total;
      EXPECT_EQ(permission.identifier, identifier);
      // Anything without the allow prefix is treated as a deny entry here; the comparison with the
      // rebuilt name then rejects identifiers that have neither prefix.
      bool allow = identifier.starts_with("allow-");
      const auto& named = allow ? permission.allow_commands : permission.deny_commands;
      const auto& other = allow ? permission.deny_commands : permission.allow_commands;
      // Fatal, because front() below needs an element.
      ASSERT_EQ(named.size(), 1u) << key << ":" << identifier;
      EXPECT_TRUE(other.empty()) << key << ":" << identifier;
      std::string expected_identifier = (allow ? "allow-" : "deny-") + named.front();
      std::replace(expected_identifier.begin(), expected_identifier.end(), '_', '-');
      EXPECT_EQ(identifier, expected_identifier);
      // Built-in permissions carry a command and nothing else: each optional field must be unset,
      // not merely empty.
      EXPECT_FALSE(permission.description || permission.scope_allow || permission.scope_deny ||
                   permission.platforms || permission.version)
          << key << ":" << identifier;
    }
  }
  // The sum of the counts in the table: 0 + 36 + 8 + 10 + 44 + 18 + 2 + 32 + 36 + 158 + 2.
  EXPECT_EQ(total, 346u);
}

TEST_F(BuiltinCatalogue, ShellVersionPermissionsGovernTheShellVersionCommand) {
  const PermissionManifest* app = catalogue().find("core:app");
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(app->permissions.contains("allow-shell-version"));
  // The command keeps its underscore although the identifier that governs it is written with
  // hyphens.
  EXPECT_EQ(app->permissions.find("allow-shell-version")->second.allow_commands, Members{"shell_version"});
  EXPECT_EQ(app->permissions.find("deny-shell-version")->second.deny_commands, Members{"shell_version"});
}

TEST(PermissionCatalogue, RefusesInconsistentSources) {
  constexpr std::string_view kTwice[] = {"go", "go"};
  constexpr std::string_view kGo[] = {"go"};
  constexpr std::string_view kNone[] = {"allow-stop"};
  constexpr std::string_view kAllowGo[] = {"allow-go"};
  struct Case {
    std::vector<ManifestSource> sources;
    std::string message;
  };
  // Each source has one fault. Listing `go` twice would derive allow-go twice; a default set may
  // name only permissions derived from its own commands; a repeated key is refused even when the
  // umbrella setting differs. The last source lists `core` just once and still collides, since the
  // builder supplies that manifest itself.
  const Case cases[] = {
      {{{"core:x", Umbrella::member, kTwice, {}}}, "manifest core:x lists permission allow-go twice"},
      {{{"core:x", Umbrella::member, kGo, kNone}},
       "default set of core:x names unknown permission allow-stop"},
      {{{"core:x", Umbrella::member, kGo, kAllowGo}, {"core:x", Umbrella::outside, kGo, {}}},
       "permission manifest core:x is defined twice"},
      {{{"core", Umbrella::outside, {}, {}}}, "permission manifest core is defined twice"},
  };
  for (const Case& c : cases) {
    auto catalogue = build_permission_catalogue(c.sources);
    // Stops before error() is read on a catalogue that was built after all.
    ASSERT_FALSE(catalogue);
    EXPECT_EQ(catalogue.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
