/*
 * Holds the checked-in command documents and the grouping of granted keys to the command tables.
 * The first test generates both documents in memory from the compiled tables, reads the checked-in
 * copies under VELTRANE_SOURCE_DIR and reports the first line where they part; it does not rewrite
 * them. The second test builds small plugins of its own, so its expectations do not move when a
 * real command table changes.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/command_reference.h"
#include "app/explorer_commands.h"
#include "app/granted_commands.h"

namespace veltrane {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// "line N: <checked in> / <generated>" at the first line where the two differ.
std::string first_difference(const std::string& checked_in, const std::string& generated) {
  std::istringstream old_lines(checked_in), new_lines(generated);
  std::string old_line, new_line;
  for (int number = 1;; ++number) {
    bool more_old = static_cast<bool>(std::getline(old_lines, old_line));
    bool more_new = static_cast<bool>(std::getline(new_lines, new_line));
    // getline drops the newline, so "a\n" and "a" both read as the single line "a" and reach this
    // return although the strings differ.
    if (!more_old && !more_new) return "only in line endings";
    if (!more_old || !more_new || old_line != new_line)
      return "line " + std::to_string(number) + ": checked in \"" + (more_old ? old_line : "<end>") +
             "\", generated \"" + (more_new ? new_line : "<end>") + "\"";
  }
}

TEST(CommandReference, CheckedInCopiesAreWhatTheFamiliesTablesWrite) {
  auto sources = compiled_command_sources();
  ASSERT_TRUE(sources) << sources.error().message;
  struct Case {
    const char* checked_in;
    std::string generated;
  };
  const Case cases[] = {
      {"docs/commands.md", command_reference_markdown(*sources)},
      {"explorer/commands.js", explorer_commands_script(*sources)},
  };
  for (const auto& [path, generated] : cases) {
    auto checked_in = read_file(std::string(VELTRANE_SOURCE_DIR) + "/" + path);
    // Comparing inside EXPECT_TRUE keeps the two whole documents out of the failure text. A stale
    // first document does not stop the second from being checked.
    EXPECT_TRUE(checked_in == generated)
        << path << " is stale (" << first_difference(checked_in, generated)
        << "); refresh it with: cmake --build " VELTRANE_BUILD_DIR " --target update-command-reference";
  }
}

// A family of the given command names, each answering null at once.
class NamedFamily final : public Plugin {
 public:
  // The name is kept as a view, so its text must outlive the plugin; the string literals used
  // below do.
  NamedFamily(std::string_view name, std::initializer_list<std::string_view> commands) : m_name(name) {
    for (auto command : commands)
      m_commands.push_back(
          {command, {}, "null", AtOnce{[](const Invocation&) -> Result<Reply> { return Reply(Json()); }}});
  }
  std::string_view name() const override { return m_name; }
  const CommandTable& commands() const override { return m_commands; }

 private:
  std::string_view m_name;
  CommandTable m_commands;
};

// Handled keys come in table order and point at their declaration; granted names the family
// does not handle follow by name; a granted family name without a family has no plugin.
TEST(CommandReference, GrantedKeysAreGroupedAgainstTheTables) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<NamedFamily>(
      "window", std::initializer_list<std::string_view>{"title", "theme", "spare"}));
  plugins.push_back(
      std::make_unique<NamedFamily>("__SHELL_CHANNEL__", std::initializer_list<std::string_view>{"fetch"}));
  // "spare" and "fetch" are declared but not granted, while "activity_name" and the tray keys are
  // granted but not declared, so both kinds of mismatch are covered.
  const std::set<std::string> granted = {"plugin:window|theme", "plugin:window|title",
                                         "plugin:window|activity_name", "plugin:tray|new",
                                         "plugin:tray|get_by_id"};

  auto families = group_granted_commands(plugins, granted);
  ASSERT_EQ(families.size(), 2u);

  struct Expected {
    std::string name;
    bool handled;
  };
  struct Case {
    std::string family;
    const Plugin* plugin;
    std::vector<Expected> commands;
  };
  // In "window", title precedes theme because the table lists it first, though theme sorts earlier
  // by name. "spare" does not appear, since it was not granted.
  const Case cases[] = {
      {"tray", nullptr, {{"get_by_id", false}, {"new", false}}},
      {"window", plugins[0].get(), {{"title", true}, {"theme", true}, {"activity_name", false}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& family = families[i];
    SCOPED_TRACE(cases[i].family);
    EXPECT_EQ(family.name, cases[i].family);
    EXPECT_EQ(family.plugin, cases[i].plugin);
    ASSERT_EQ(family.commands.size(), cases[i].commands.size());
    for (std::size_t j = 0; j < family.commands.size(); ++j) {
      EXPECT_EQ(family.commands[j].name, cases[i].commands[j].name);
      EXPECT_EQ(family.commands[j].command != nullptr, cases[i].commands[j].handled)
          << family.commands[j].name;
      if (family.commands[j].command) {
        EXPECT_EQ(family.commands[j].command->name, family.commands[j].name);
      }
    }
  }

  // "window" has granted keys, so it is left out here; the other plugin has none and is the one
  // returned.
  auto ungated = ungated_families(plugins, granted);
  ASSERT_EQ(ungated.size(), 1u);
  EXPECT_EQ(ungated[0]->name(), "__SHELL_CHANNEL__");
}

}  // namespace
}  // namespace veltrane
