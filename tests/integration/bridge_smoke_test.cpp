/*
 * Starts the shell and checks from inside the page what a script can see of the bridge and how
 * calls that fail come back. Each test calls start() before anything else, then goes through the
 * harness's run_js or invoke and judges the ok, value and error of the result.
 */
#include "harness.h"

namespace veltrane::testing {
namespace {

using BridgeSmoke = ShellTest;

TEST_F(BridgeSmoke, PageSeesTheBridgeObject) {
  start();
  auto result = run_js(
      "return [window.isShell, typeof window.__SHELL_INTERNALS__.invoke, "
      "window.__SHELL_INTERNALS__.metadata.currentWindow.label, "
      "window.__SHELL_INTERNALS__.__SHELL_PATTERN__.pattern, Reflect.ownKeys(window.__SHELL_INTERNALS__)];");
  ASSERT_TRUE(result.ok) << result.error;
  // The bridge object's members, in the order the page scripts make them.
  EXPECT_EQ(result.value, Json::parse(R"([true, "function", "main", "brownfield",
      ["plugins", "postMessage", "metadata", "__SHELL_PATTERN__", "ipc", "convertFileSrc", "transformCallback",
       "unregisterCallback", "runCallback", "callbacks", "invoke"]])"));
}

TEST_F(BridgeSmoke, RefusalsAndRoutingFailuresRejectWithTheirTexts) {
  start();
  struct Case {
    const char* command;
    const char* error;
  };
  // Access refusals and names that lead nowhere are told apart by text. plugin:window has no | and
  // no command after it, yet it meets the access check, while hello, without the plugin: prefix,
  // is answered as not found.
  const Case cases[] = {
      {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:tray|new", "plugin tray not found"},
      {"hello", "Command hello not found"},
      {"plugin:window", "Command plugin:window not allowed by ACL"},
  };
  for (const auto& c : cases) {
    auto result = invoke(c.command);
    EXPECT_FALSE(result.ok) << c.command;
    EXPECT_EQ(result.error, c.error) << c.command;
  }
}

TEST_F(BridgeSmoke, ChannelFetchWithoutHeaderIsRejected) {
  start();
  auto result = invoke("plugin:__SHELL_CHANNEL__|fetch");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "missing channel id header");
}

}  // namespace
}  // namespace veltrane::testing
