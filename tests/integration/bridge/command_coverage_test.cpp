#include <algorithm>
#include <string>

#include "../harness.h"
#include "bridge/channel_fetch.h"
#include "bridge_page.h"

namespace veltrane::testing {
namespace {

// The grant against the tables is checked without a web view (tests/unit/app/command_drift_test.cpp);
// what the handlers read needs the running bridge.
class CommandCoverage : public ShellTest {};

// The tables' argument declarations are what the commands decode, as the page reaches them: a call
// without arguments must miss the first declared required argument, and a call whose body is
// bytes must fail on the first declared argument, whatever the command.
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
