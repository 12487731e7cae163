/*
 * Checks the way from permission names to access decisions on a small catalogue made for the
 * tests. The manifest sources are built into a catalogue, a capability is resolved against it into
 * a table of allowed and denied keys, and an authority made from both answers lookups. The first
 * tests inspect the table, the failure cases show that a bad capability yields an error and no
 * table, and the last ones query the authority by origin and label.
 */
#include "permissions/capability.h"

#include <gtest/gtest.h>

#include "permissions/access_authority.h"

namespace veltrane {
namespace {

constexpr std::string_view kDemoCommands[] = {"read", "write", "wipe"};
// Leaves out "wipe" and lists write before read, so the tests can tell defaults from all commands
// and see the order of the keys.
constexpr std::string_view kDemoDefaults[] = {"allow-write", "allow-read"};
constexpr std::string_view kOtherCommands[] = {"ping"};
constexpr std::string_view kOtherDefaults[] = {"allow-ping"};
// A member of the umbrella is reached through "core:default" and loses "core:" in its keys, so
// "core:demo" yields "plugin:demo|read". One outside keeps its whole name.
const ManifestSource kSources[] = {
    {"core:demo", Umbrella::member, kDemoCommands, kDemoDefaults},
    {"extra", Umbrella::outside, kOtherCommands, kOtherDefaults},
};

PermissionCatalogue demo_catalogue() {
  auto catalogue = build_permission_catalogue(kSources);
  EXPECT_TRUE(catalogue) << catalogue.error().message;
  return std::move(catalogue).value();
}

// The defaults describe the common case: window "main", no webview patterns, local pages only.
Capability grant(std::vector<std::string> permissions, std::vector<std::string> windows = {"main"},
                 std::vector<std::string> webviews = {}, OriginRule origin = OriginRule::local()) {
  return Capability{.windows = std::move(windows),
                    .webviews = std::move(webviews),
                    .origin = std::move(origin),
                    .permissions = std::move(permissions)};
}

AccessEntry entry_for(const LabelPattern& window) {
  return AccessEntry{
      .windows = {window}, .webviews = {}, .origin = OriginRule::local(), .scope_id = std::nullopt};
}

Url url(std::string_view text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return std::move(parsed).value();
}

std::shared_ptr<const AccessAuthority> authority_for(const Capability& capability) {
  PermissionCatalogue catalogue = demo_catalogue();
  // Has to run before the catalogue is moved into the authority on the next step.
  auto table = resolve_capability(catalogue, capability);
  EXPECT_TRUE(table) << table.error().message;
  auto authority = AccessAuthority::create(std::move(catalogue), std::move(table).value());
  EXPECT_TRUE(authority) << authority.error().message;
  return std::move(authority).value();
}

TEST(Capability, ExpandsSetsIntoOneEntryPerCommand) {
  // "core:default" leads to the defaults of core:demo, which are allow-write and allow-read, so
  // two keys are allowed. The deny permission fills the denied map and adds no allowed key.
  auto table = resolve_capability(demo_catalogue(),
                                  grant({"core:default", "core:demo:deny-wipe"}, {"main"}, {"panel-*"}));
  ASSERT_TRUE(table) << table.error().message;
  std::vector<std::string> allowed;
  for (const auto& [key, entries] : table->allowed) allowed.push_back(key);
  // The keys come out in sorted order, not in the order of the defaults.
  EXPECT_EQ(allowed, (std::vector<std::string>{"plugin:demo|read", "plugin:demo|write"}));
  // Fatal, because begin() is dereferenced next.
  ASSERT_EQ(table->denied.size(), 1u);
  EXPECT_EQ(table->denied.begin()->first, "plugin:demo|wipe");
  const AccessEntry& entry = table->allowed.begin()->second.front();
  EXPECT_EQ(entry.webviews.front().text(), "panel-*");
  EXPECT_FALSE(table->has_app_permissions);
}

TEST(Capability, KeysOfAManifestOutsideCoreKeepTheirWholeName) {
  auto table = resolve_capability(demo_catalogue(), grant({"extra:default"}));
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_TRUE(table->allowed.contains("plugin:extra|ping"));
}

TEST(Capability, FailsInsteadOfGrantingLess) {
  // A changed copy, so the faulty sets and permissions stay out of the other tests.
  PermissionCatalogue looping = demo_catalogue();
  PermissionManifest& demo = looping.manifests.at("core:demo");
  // The cycle runs from a to b and back, once by short name and once by full name, so detection
  // has to work on resolved names.
  demo.named_sets["a"] = {.identifier = "a", .description = "", .members = {"allow-read", "b"}};
  demo.named_sets["b"] = {.identifier = "b", .description = "", .members = {"core:demo:a"}};
  // Valid apart from its scope, which is what makes granting it fail.
  demo.permissions["allow-scoped"] = {.identifier = "allow-scoped",
                                      .allow_commands = {"scoped"},
                                      .deny_commands = {},
                                      .description = std::nullopt,
                                      .scope_allow = std::vector<Json>{Json::object()},
                                      .scope_deny = std::nullopt,
                                      .platforms = std::nullopt,
                                      .version = std::nullopt};
  struct Case {
    std::vector<std::string> windows;
    std::string permission;
    std::string message;
  };
  // The first case pairs a bad window pattern with a valid permission, so the pattern alone causes
  // the error. The plug-in name is what precedes the last colon: "core:nothing:default" names
  // "core:nothing", and "default" has none. The cycle in the catalogue is reported only where a
  // grant reaches it.
  const Case cases[] = {
      {{"main["}, "core:default", "invalid label pattern \"main[\": unterminated bracket expression"},
      {{"main"}, "default", "permission default names no plug-in"},
      {{"main"},
       "core:nothing:default",
       "permission core:nothing:default names unknown plug-in core:nothing"},
      {{"main"}, "core:demo:allow-fly", "unknown permission core:demo:allow-fly"},
      {{"main"}, "core:demo:a", "permission set core:demo:a includes itself"},
      {{"main"},
       "core:demo:allow-scoped",
       "permission core:demo:allow-scoped has scopes, which grants cannot carry"},
  };
  for (const Case& c : cases) {
    auto table = resolve_capability(looping, grant({c.permission}, c.windows));
    ASSERT_FALSE(table) << c.permission;
    EXPECT_EQ(table.error().message, c.message);
  }
}

TEST(AccessAuthority, ResolvesByOriginThenWebviewOrWindowLabel) {
  auto authority = authority_for(
      grant({"core:default", "core:demo:allow-wipe", "core:demo:deny-wipe"}, {"main"}, {"panel-*"}));
  Url page = url("https://elsewhere.example.com/");
  struct Case {
    std::string_view command;
    std::string_view window;
    std::string_view webview;
    RequestOrigin origin;
    bool allowed;
  };
  // A match on either label is enough: in the second case the window is "other", but webview
  // "panel-1" fits "panel-*". The fourth has matching labels and fails on its remote origin alone.
  const Case cases[] = {
      {"plugin:demo|read", "main", "main", RequestOrigin::local(), true},
      {"plugin:demo|read", "other", "panel-1", RequestOrigin::local(), true},
      {"plugin:demo|read", "other", "other", RequestOrigin::local(), false},
      {"plugin:demo|read", "main", "main", RequestOrigin::remote(page), false},
      {"plugin:demo|wipe", "main", "main", RequestOrigin::local(), false},  // denied wins over allowed
      {"plugin:demo|nothing", "main", "main", RequestOrigin::local(), false},
  };
  for (const Case& c : cases) {
    auto entries = authority->resolve(c.command, c.window, c.webview, c.origin);
    EXPECT_EQ(entries.has_value(), c.allowed) << c.command << " " << c.window << " " << c.webview;
    if (entries) {
      EXPECT_EQ(entries->size(), 1u);
    }
  }
}

TEST(AccessAuthority, RemoteRulesAdmitOnlyAddressesTheirPatternAccepts) {
  auto pattern = UrlPattern::compile("https://docs.example.com/*");
  ASSERT_TRUE(pattern) << pattern.error().message;
  auto authority =
      authority_for(grant({"core:default"}, {"main"}, {}, OriginRule::remote(std::move(pattern).value())));
  Url docs = url("https://docs.example.com/guide");
  Url other = url("https://other.example.com/guide");
  EXPECT_TRUE(authority->resolve("plugin:demo|read", "main", "main", RequestOrigin::remote(docs)));
  EXPECT_FALSE(authority->resolve("plugin:demo|read", "main", "main", RequestOrigin::remote(other)));
  // A remote rule doesn't include local pages, even with matching labels.
  EXPECT_FALSE(authority->resolve("plugin:demo|read", "main", "main", RequestOrigin::local()));
}

TEST(AccessAuthority, RefusesKeysWhoseEntriesDifferInTheirRule) {
  auto main = LabelPattern::compile("main");
  auto other = LabelPattern::compile("other");
  // Both patterns are dereferenced below, so a failed compile must end the test here.
  ASSERT_TRUE(main && other);
  AccessTable table;
  // The table is filled by hand to give one key two entries with different window patterns. create
  // has to reject this instead of choosing one of them.
  table.allowed["plugin:demo|read"] = {entry_for(*main), entry_for(*other)};
  auto authority = AccessAuthority::create(demo_catalogue(), std::move(table));
  ASSERT_FALSE(authority);
  EXPECT_EQ(authority.error().message, "access entries of plugin:demo|read differ in their labels or origin");
}

}  // namespace
}  // namespace veltrane
