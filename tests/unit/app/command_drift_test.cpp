#include <optional>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/command_drift.h"
#include "app/granted_commands.h"
#include "bridge/channel_fetch.h"
#include "bridge/parameters.h"

namespace veltrane {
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

class CompiledCommands : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = compiled_command_sources();
    ASSERT_TRUE(made) << made.error().message;
    s_sources = new CommandSources(std::move(made).value());
  }
  static void TearDownTestSuite() {
    delete s_sources;
    s_sources = nullptr;
  }

  // The families' declared command keys, as the shell registers them.
  static std::set<std::string> handled_keys() {
    std::set<std::string> keys;
    for (const auto& plugin : s_sources->plugins)
      for (const auto& command : plugin->commands())
        keys.insert("plugin:" + std::string(plugin->name()) + "|" + std::string(command.name));
    return keys;
  }

  static CommandSources* s_sources;
};

CommandSources* CompiledCommands::s_sources = nullptr;

// Every granted key of a family that exists has a handler, except the ones its family leaves
// unknown on purpose; the tray keys have no family at all. Each key is checked before the totals,
// so a drift names its key.
TEST_F(CompiledCommands, EveryGrantedKeyOfAnExistingFamilyReachesAHandler) {
  auto handled = handled_keys();
  const auto& granted = s_sources->granted_keys;
  std::size_t tray = 0;
  for (const auto& key : granted) {
    auto parts = split_key(key);
    ASSERT_TRUE(parts) << key;
    bool expected = parts->first != "tray" && !kGrantedButUnhandled.contains(key);
    EXPECT_EQ(handled.contains(key), expected) << key;
    if (parts->first == "tray") ++tray;
  }
  for (const auto& key : kGrantedButUnhandled) EXPECT_TRUE(granted.contains(key)) << key;
  EXPECT_EQ(tray, 16u);
  EXPECT_EQ(granted.size(), 97u);
}

// Nothing is declared that the grant never lets through (a handler under a misspelt name would
// be dead, and its granted key would answer "Command … not found"), and no argument declaration
// contradicts itself; the reference generator refuses to run on the same faults.
TEST_F(CompiledCommands, EveryDeclaredCommandIsGrantedAndItsArgumentsAgreeWithTheirExamples) {
  for (const auto& fault : declaration_faults(s_sources->plugins, s_sources->granted_keys)) ADD_FAILURE() << fault;
  for (const auto& key : handled_keys()) {
    if (split_key(key)->first == kChannelPluginName) continue;  // the bridge's own, never gated
    EXPECT_TRUE(s_sources->granted_keys.contains(key)) << key;
  }
}

// A family of one command with the given arguments, answering null at once.
class OneCommandFamily final : public Plugin {
 public:
  OneCommandFamily(std::string_view family, std::string_view command, std::vector<ArgumentDeclaration> arguments)
      : m_name(family) {
    m_commands.push_back({command, std::move(arguments), "null",
                          AtOnce{[](const Invocation&) -> Result<Reply> { return Reply(Json()); }}});
  }
  std::string_view name() const override { return m_name; }
  const CommandTable& commands() const override { return m_commands; }

 private:
  std::string_view m_name;
  CommandTable m_commands;
};

// The mistakes a new or changed command is made with, each refused naming its command. A type text
// that contradicts its C++ type, or a handler that takes other types or another order than its
// declaration, does not compile (the DeclarationProbes tests).
TEST(CommandDrift, CommonMistakesAreRefusedNamingTheCommand) {
  constexpr auto rid = required_argument<ResourceId>("rid", "number: a resource id", R"("$Menu")").declaration;
  constexpr auto kind =
      required_argument<std::string>("kind", "string: `Menu` or `Submenu`", R"("Menu")").declaration;
  struct Case {
    const char* mistake;
    std::string_view family;
    std::string_view command;
    std::vector<ArgumentDeclaration> arguments;
    std::set<std::string> granted;
    // Empty when the declaration is sound.
    std::string fault;
  };
  const Case cases[] = {
      {"sound", "menu", "prepend",
       {rid, kind,
        required_argument<std::vector<Json>>("items", "array of item records", R"([{"text": "A"}])").declaration},
       {"plugin:menu|prepend"}, ""},
      {"optional argument left out of the example", "path", "resolve_directory",
       {required_argument<std::uint32_t>("directory", "number: a base directory", "14").declaration,
        optional_argument<std::string>("path", "string", "the directory itself", "null").declaration},
       {"plugin:path|resolve_directory"}, ""},
      {"declared but not granted", "app", "locale", {}, {"plugin:app|version"},
       "plugin:app|locale is declared by its family, but no grant reaches it: "
       "src/permissions/builtin_catalogue.cpp needs \"locale\" among the family's commands and "
       "\"allow-locale\" in its defaults"},
      {"a whole family without a grant", "clipboard", "read_text", {}, {},
       "plugin:clipboard|read_text is declared by its family, but no grant reaches it: "
       "src/permissions/builtin_catalogue.cpp needs \"read_text\" among the family's commands and "
       "\"allow-read-text\" in its defaults"},
      {"an example of another type than the declared one", "menu", "prepend",
       {rid, kind, required_argument<std::string>("entries", "string", R"([{"text": "A"}])").declaration},
       {"plugin:menu|prepend"},
       R"(plugin:menu|prepend: argument entries is declared as string but its example is array: [{"text": "A"}])"},
      {"a placeholder id declared as text", "image", "size",
       {required_argument<std::string>("rid", "string: an image", R"("$image")").declaration},
       {"plugin:image|size"},
       R"(plugin:image|size: argument rid is declared as string: an image but its example is number: "$image")"},
      {"an argument declared twice", "menu", "prepend", {rid, kind, kind}, {"plugin:menu|prepend"},
       "plugin:menu|prepend: argument kind is declared twice"},
      {"a required argument without an example", "menu", "prepend",
       {rid, required_argument<std::string>("kind", "string").declaration},
       {"plugin:menu|prepend"}, "plugin:menu|prepend: argument kind is required but has no example"},
      {"an example that is not JSON", "menu", "prepend",
       {rid, required_argument<std::string>("kind", "string", "Menu").declaration},
       {"plugin:menu|prepend"}, "plugin:menu|prepend: argument kind has an example that is not JSON: Menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<OneCommandFamily>(c.family, c.command, c.arguments));
    plugins.push_back(std::make_unique<OneCommandFamily>(kChannelPluginName, "fetch",
                                                         std::vector<ArgumentDeclaration>{}));
    auto faults = declaration_faults(plugins, c.granted);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_EQ(faults.front(), c.fault);
    }
  }
}

}  // namespace
}  // namespace veltrane
