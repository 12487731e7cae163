#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../harness.h"
#include "bridge/channel_fetch.h"
#include "bridge_page.h"

namespace veltrane::testing {
namespace {

// Runs every granted command of the families once with the example arguments its table declares,
// as the explorer offers them. A command declared to run on the pool that touches the toolkit
// aborts the process here, naming its key; examples that disagree with what the handler reads
// answer "invalid args"; leaving out every argument from a required one on must miss that one, and
// a value of another type must fail on the argument it was sent as. Granted keys that no family
// handles (tray, and the ones a family leaves unknown) have no table entry to run; the unit tier
// checks them.
class ExampleArguments : public ShellTest {
 protected:
  // A placeholder of the examples filled in as the explorer fills it: a fresh callback id or
  // channel reference, or the id an earlier command answered.
  Json fill(const Json& value, const std::string& key) {
    if (value.is_array() || value.is_object()) {
      Json filled = value;
      for (auto& member : filled) member = fill(member, key);
      return filled;
    }
    if (!value.is_string() || !value.get<std::string>().starts_with("$")) return value;
    auto name = value.get<std::string>();
    if (name == "$callback" || name == "$channel") {
      auto id = run_js("return window.__SHELL_INTERNALS__.transformCallback(() => {});");
      EXPECT_TRUE(id.ok) << id.error;
      return name == "$callback" ? id.value : Json("__CHANNEL__:" + id.value.dump());
    }
    auto made = m_made.find(name);
    if (made != m_made.end()) return made->second;
    ADD_FAILURE() << key << " uses " << name << ", which no command before it made";
    return value;
  }

  // Keeps the ids later examples name, as the explorer does.
  void remember(const std::string& key, const Json& args, const Json& answer) {
    auto menu_object = [this](const Json& rid, const Json& kind) {
      if (kind.is_string()) m_made["$" + kind.get<std::string>()] = rid;
    };
    if (key == "plugin:image|new") m_made["$image"] = answer;
    if (key == "plugin:event|listen") m_made["$listener"] = answer;
    if (!answer.is_array() || answer.empty()) return;
    if (key == "plugin:menu|new") menu_object(answer[0], args["kind"]);
    if (key == "plugin:menu|create_default") menu_object(answer[0], "Menu");
    if (key == "plugin:menu|get" || key == "plugin:menu|remove_at") menu_object(answer[0], answer.back());
    if (key == "plugin:menu|items")
      for (const auto& triple : answer)
        if (triple.is_array() && triple.size() == 3) menu_object(triple[0], triple[2]);
  }

  // A value no argument of the declared type reads; nullopt when any value is read.
  static std::optional<Json> of_another_type(std::string_view type) {
    if (type.starts_with("any ")) return std::nullopt;
    if (type.starts_with("string")) return Json::array({true});
    return Json("not of the declared type");
  }

  std::map<std::string, Json> m_made;
};

TEST_F(ExampleArguments, EveryGrantedCommandRunsOnceWithItsDeclaredExamples) {
  start(test_page("<p>examples</p>"));
  const auto& granted = app().context().access_authority->table().allowed;
  // The families by name, as the explorer lists them: each id an example names is made by a
  // command listed before it (images before resources|close, menu|new before the menu's items).
  std::vector<const Plugin*> families;
  for (const auto& plugin : bridge_of(app()).dispatcher().plugins())
    if (plugin->name() != kChannelPluginName) families.push_back(plugin.get());
  std::sort(families.begin(), families.end(),
            [](const Plugin* a, const Plugin* b) { return a->name() < b->name(); });

  for (const Plugin* plugin : families) {
    for (const auto& command : plugin->commands()) {
      const std::string key = "plugin:" + std::string(plugin->name()) + "|" + std::string(command.name);
      SCOPED_TRACE(key);
      if (!granted.contains(key)) continue;  // the unit tier names a declared command without a grant
      Json args = Json::object();
      for (const auto& argument : command.arguments) {
        // With the arguments before it given and the rest left out, a required argument must be
        // the one missed: a table that declares the handler's arguments out of order fails here.
        if (argument.presence == Presence::Required) {
          auto before = invoke(key, args);
          EXPECT_FALSE(before.ok) << argument.name;
          EXPECT_EQ(before.error, Arguments(std::string(command.name), Json::object())
                                      .required<Json>(argument.name)
                                      .error()
                                      .message)
              << "the arguments before " << argument.name << " given";
        }
        // A value of another type than the declared one must fail on that argument.
        if (auto wrong = of_another_type(argument.type)) {
          auto mistyped = args;
          mistyped[std::string(argument.name)] = *wrong;
          auto answer = invoke(key, mistyped);
          EXPECT_FALSE(answer.ok) << argument.name << " sent as " << wrong->dump();
          const std::string expected =
              "invalid args `" + std::string(argument.name) + "` for command `" + std::string(command.name) + "`: ";
          EXPECT_TRUE(answer.error.is_string() && answer.error.get<std::string>().starts_with(expected))
              << argument.name << " sent as " << wrong->dump() << ": " << answer.error;
        }
        if (!argument.example.empty())
          args[std::string(argument.name)] = fill(Json::parse(argument.example), key);
      }
      auto result = invoke(key, args);
      ASSERT_NE(result.error, Json("timed out"));
      // A command whose answer is "never" fails in this build, on its own error, not its arguments.
      if (command.answer.starts_with("never")) {
        ASSERT_FALSE(result.ok) << result.value;
        ASSERT_TRUE(result.error.is_string()) << result.error;
        EXPECT_FALSE(result.error.get<std::string>().starts_with("invalid args")) << result.error;
        continue;
      }
      EXPECT_TRUE(result.ok) << result.error;
      if (result.ok) remember(key, args, result.value);
    }
  }
}

}  // namespace
}  // namespace veltrane::testing
