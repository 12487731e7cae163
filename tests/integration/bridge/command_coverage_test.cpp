#include <algorithm>
#include <set>
#include <string>

#include "../harness.h"
#include "bridge/channel_fetch.h"
#include "bridge_page.h"

namespace veltrane::testing {
namespace {

// Granted keys that no family answers: they reach the family and hear "Command … not found".
const std::set<std::string> kGrantedButUnhandled = {
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:window|activity_name",
    "plugin:window|scene_identifier",
    "plugin:webview|internal_toggle_devtools",
};

// "plugin:<family>|<command>" split at the bar; nullopt for any other form.
std::optional<std::pair<std::string, std::string>> split_key(const std::string& key) {
  constexpr std::string_view prefix = "plugin:";
  auto bar = key.find('|');
  if (key.rfind(prefix, 0) != 0 || bar == std::string::npos) return std::nullopt;
  return std::pair{key.substr(prefix.size(), bar - prefix.size()), key.substr(bar + 1)};
}

class CommandCoverage : public ShellTest {
 protected:
  // The families' declared command keys, as the running bridge holds them.
  std::set<std::string> handled_keys() {
    std::set<std::string> keys;
    for (const auto& plugin : bridge_of(app()).dispatcher().plugins())
      for (const auto& command : plugin->commands())
        keys.insert("plugin:" + std::string(plugin->name()) + "|" + std::string(command.name));
    return keys;
  }

  std::set<std::string> granted_keys() {
    std::set<std::string> keys;
    for (const auto& [key, entries] : app().context().access_authority->table().allowed) keys.insert(key);
    return keys;
  }
};

// Every granted key of a family that exists has a handler, except the ones its family leaves
// unknown on purpose; the tray keys have no family at all.
TEST_F(CommandCoverage, EveryGrantedKeyOfAnExistingFamilyReachesAHandler) {
  start();
  auto handled = handled_keys();
  auto granted = granted_keys();
  ASSERT_EQ(granted.size(), 97u);
  std::size_t tray = 0;
  for (const auto& key : granted) {
    auto parts = split_key(key);
    ASSERT_TRUE(parts) << key;
    bool expected = parts->first != "tray" && !kGrantedButUnhandled.contains(key);
    EXPECT_EQ(handled.contains(key), expected) << key;
    if (parts->first == "tray") ++tray;
  }
  EXPECT_EQ(tray, 16u);
  for (const auto& key : kGrantedButUnhandled) EXPECT_TRUE(granted.contains(key)) << key;
}

// Nothing is declared that the table never lets through: a handler under a misspelt name would be
// dead, and its granted key would answer "Command … not found".
TEST_F(CommandCoverage, EveryDeclaredCommandIsGranted) {
  start();
  auto granted = granted_keys();
  for (const auto& key : handled_keys()) {
    if (split_key(key)->first == kChannelPluginName) continue;  // the bridge's own, never gated
    EXPECT_TRUE(granted.contains(key)) << key;
  }
}

// The tables' argument declarations describe what the handlers read, and the handlers read it
// themselves: a call without arguments must miss the first declared required argument, and a
// call whose body is bytes must fail on the first declared argument, whatever the command.
TEST_F(CommandCoverage, EachCommandFirstReadsTheArgumentsItsTableDeclaresFirst) {
  start();
  for (const auto& plugin : bridge_of(app()).dispatcher().plugins()) {
    if (plugin->name() == kChannelPluginName) continue;  // reads a header, no arguments
    for (const auto& command : plugin->commands()) {
      const std::string name(command.name);
      const std::string key = "plugin:" + std::string(plugin->name()) + "|" + name;
      SCOPED_TRACE(key);
      const auto& declared = command.arguments;
      auto first_required = std::find_if(declared.begin(), declared.end(), [](const auto& argument) {
        return argument.presence == Presence::Required;
      });

      auto without = run_js("return await window.__SHELL_INTERNALS__.invoke(" + Json(key).dump() + ", {});");
      if (first_required != declared.end()) {
        EXPECT_FALSE(without.ok);
        EXPECT_EQ(without.error,
                  Arguments(name, Json::object()).required<Json>(first_required->name).error().message);
      } else if (!without.ok) {
        EXPECT_EQ(without.error.dump().find("missing required key"), std::string::npos) << without.error;
      }

      auto bytes = run_js("return await window.__SHELL_INTERNALS__.invoke(" + Json(key).dump() +
                          ", new Uint8Array([1]));");
      if (!declared.empty()) {
        EXPECT_FALSE(bytes.ok);
        EXPECT_EQ(bytes.error,
                  Arguments(name, Bytes{1}).required<Json>(declared.front().name).error().message);
      } else if (!bytes.ok) {
        EXPECT_EQ(bytes.error.dump().find("invalid args"), std::string::npos) << bytes.error;
      }
    }
  }
}

}  // namespace
}  // namespace veltrane::testing
