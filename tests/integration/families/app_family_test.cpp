/*
 * Calls the `app` plugin commands from the page and checks the facts they return and the text that
 * turns down unknown ones.
 */
#include "harness.h"

namespace veltrane::testing {
namespace {

using AppFamily = ShellTest;

TEST_F(AppFamily, AnswersTheApplicationFacts) {
  start();
  struct Case {
    const char* command;
    // Json rather than text, because supports_multiple_windows must come back as the boolean true.
    Json expected;
  };
  const Case cases[] = {
      {"version", "2.3.0"},        {"name", "Veltrane"},
      {"shell_version", "2.13.0"}, {"identifier", "com.veltrane.desktop"},
      {"bundle_type", "appimage"}, {"supports_multiple_windows", true},
  };
  for (const auto& c : cases) {
    auto result = invoke(std::string("plugin:app|") + c.command);
    ASSERT_TRUE(result.ok) << c.command << ": " << result.error;
    EXPECT_EQ(result.value, c.expected) << c.command;
  }
}

TEST_F(AppFamily, GrantedListenerCommandsAreUnknownToTheFamily) {
  start();
  // The rejection names the command without its prefix: "plugin:app|remove_listener" gives
  // "Command remove_listener not found".
  for (const char* command : {"register_listener", "remove_listener"}) {
    auto result = invoke(std::string("plugin:app|") + command, {{"event", "x"}});
    EXPECT_FALSE(result.ok) << command;
    EXPECT_EQ(result.error, std::string("Command ") + command + " not found");
  }
}

}  // namespace
}  // namespace veltrane::testing
