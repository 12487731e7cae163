/*
 * Sends command requests through the full decision, built on the built-in access authority, and
 * compares each outcome as a line of text. A request needs the right invoke key, or it is dropped.
 * After that the page address, the window label and the command decide whether it is refused or
 * routed to a plug-in or the app. The later tests cover the command parser and the fixed refusal
 * texts on their own.
 */
#include "permissions/access_decision.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace veltrane {
namespace {

constexpr std::string_view kInvokeKey = "Qx7#b]4Lz0.r!Tm&9wYe";
constexpr std::string_view kBase = "https://app.veltrane.com/";

Url url(std::string_view text) {
  auto parsed = Url::parse(text);
  // A non-fatal check is used because the ASSERT macros need a function that returns void.
  EXPECT_TRUE(parsed) << text;
  return std::move(parsed).value();
}

// One text per outcome, so a table can state what it expects.
std::string describe(const Decision& decision, std::string_view command) {
  // Needs an overload for each alternative of the decision, or std::visit doesn't compile.
  struct Visitor {
    std::string_view command;
    std::string operator()(const Dropped&) const { return "dropped"; }
    std::string operator()(const Refused& refused) const { return "refused: " + refused.text; }
    std::string operator()(const RouteToPlugin& route) const {
      // The route holds views, not copies, and they must point into the request's own command
      // text. In "plugin:window|title" the plug-in starts at offset 7 and the command ends at 19,
      // the end of the text. Such a route is usable only while that text lives.
      bool inside = route.plugin.data() >= command.data() &&
                    route.command.data() + route.command.size() <= command.data() + command.size();
      return fmt::format("plugin {} command {} entries {}{}", route.plugin, route.command,
                         route.entries.size(), inside ? "" : " (views outside the request)");
    }
    std::string operator()(const RouteToApp& route) const { return fmt::format("app {}", route.command); }
  };
  return std::visit(Visitor{command}, decision);
}

class AccessDecisionTest : public testing::Test {
 protected:
  // Builds a new decision for each test. A fatal failure here keeps the test body from running, so
  // m_decision is set whenever decide is called.
  void SetUp() override {
    auto authority = make_access_authority();
    ASSERT_TRUE(authority) << authority.error().message;
    // "demo-scheme" is registered as an extra scheme, which is why pages under it are admitted
    // below while "other-scheme" is refused.
    m_decision.emplace(std::move(authority).value(), url(kBase), std::string(kInvokeKey),
                       std::vector<std::string>{"demo-scheme"});
  }

  Decision decide(std::string_view command, const Url& page, std::string_view key = kInvokeKey,
                  std::string_view window = "main", std::string_view webview = "main") const {
    return m_decision->decide({.command = command,
                               .page_address = page,
                               .invoke_key = key,
                               .window_label = window,
                               .webview_label = webview});
  }

  // Optional because it can be built only once SetUp has an authority.
  std::optional<AccessDecision> m_decision;
};

TEST_F(AccessDecisionTest, DecidesOriginLabelsGateAndRoute) {
  struct Case {
    std::string_view command;
    std::string_view page;
    // Only the window label varies. The webview label stays "main", so the refusals for "mainx"
    // and "Main" show that a matching webview label doesn't help here.
    std::string_view window;
    std::string_view expected;
  };
  // Path, query, host case and an explicit default port don't matter for the origin, but scheme
  // and any other port do. The key is looked up whole, so "plugin:window|title|more" is refused
  // although the parser would split it into window and title. App commands pass from local pages
  // without any entry. The channel fetch passes from a foreign page and another window too, with 0
  // entries.
  const Case cases[] = {
      {"plugin:window|title", "https://app.veltrane.com/deep/page.html?q=1#top", "main",
       "plugin window command title entries 1"},
      {"plugin:window|title", "https://app.veltrane.com:443/", "main",
       "plugin window command title entries 1"},
      {"plugin:window|title", "https://App.Veltrane.com/", "main", "plugin window command title entries 1"},
      {"plugin:window|title", "http://app.veltrane.com/", "main",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "https://app.veltrane.com:8443/", "main",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "shell://localhost/", "main", "plugin window command title entries 1"},
      {"plugin:window|title", "shell://elsewhere/", "main",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "demo-scheme://anything/", "main", "plugin window command title entries 1"},
      {"plugin:window|title", "other-scheme://anything/", "main",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "https://app.veltrane.com/", "mainx",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "https://app.veltrane.com/", "Main",
       "refused: Command plugin:window|title not allowed by ACL"},
      {"plugin:window|set_title", "https://app.veltrane.com/", "main",
       "refused: Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|start_dragging", "https://app.veltrane.com/", "main",
       "refused: Command plugin:window|start_dragging not allowed by ACL"},
      {"plugin:window|internal_toggle_maximize", "https://app.veltrane.com/", "main",
       "plugin window command internal_toggle_maximize entries 1"},
      {"plugin:window|activity_name", "https://app.veltrane.com/", "main",
       "plugin window command activity_name entries 1"},
      {"plugin:log|log", "https://app.veltrane.com/", "main",
       "refused: Command plugin:log|log not allowed by ACL"},
      {"plugin:tray|new", "https://app.veltrane.com/", "main", "plugin tray command new entries 1"},
      {"plugin:window", "https://app.veltrane.com/", "main",
       "refused: Command plugin:window not allowed by ACL"},
      {"plugin:window|title|more", "https://app.veltrane.com/", "main",
       "refused: Command plugin:window|title|more not allowed by ACL"},
      {"do_something", "https://app.veltrane.com/", "main", "app do_something"},
      {"do_something", "https://evil.example.com/", "main",
       "refused: Command do_something not allowed by ACL"},
      {"plugin:__SHELL_CHANNEL__|fetch", "https://evil.example.com/", "other",
       "plugin __SHELL_CHANNEL__ command fetch entries 0"},
      {"plugin:__SHELL_CHANNEL__|fetch", "https://app.veltrane.com/", "main",
       "plugin __SHELL_CHANNEL__ command fetch entries 0"},
  };
  for (const Case& c : cases) {
    Url page = url(c.page);
    // The same view goes to the request and to describe, since the check on the views compares
    // addresses in that one buffer.
    EXPECT_EQ(describe(decide(c.command, page, kInvokeKey, c.window), c.command), c.expected)
        << c.command << " from " << c.page << " in " << c.window;
  }
}

TEST_F(AccessDecisionTest, DropsWrongInvokeKeysWithOneLineThatNamesNeitherKey) {
  // The wrong keys are empty, changed in the last character, one character short and one too long,
  // so neither a prefix match nor a length match is enough.
  const std::string_view wrong_keys[] = {"", "Qx7#b]4Lz0.r!Tm&9wYf", "Qx7#b]4Lz0.r!Tm&9wY",
                                         "Qx7#b]4Lz0.r!Tm&9wYeX"};
  Url page = url(kBase);
  // Capturing has to start before the first drop, as that is the one that writes the line.
  testing::internal::CaptureStderr();
  for (std::string_view wrong : wrong_keys) {
    EXPECT_TRUE(std::holds_alternative<Dropped>(decide("plugin:window|title", page, wrong))) << wrong;
    EXPECT_FALSE(m_decision->admits_key(wrong)) << wrong;
  }
  EXPECT_TRUE(m_decision->admits_key(kInvokeKey));
  std::string log = testing::internal::GetCapturedStderr();
  // The drops that follow the first within the interval are only counted.
  EXPECT_EQ(log, "veltrane: dropped a command request: the invoke key did not match\n");
}

TEST(PluginCommand, SplitsAtTheFirstBarAndEndsAtTheNext) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<std::string_view, std::string_view>> expected;
  };
  // A missing bar gives an empty command, not a failure. Text after a second bar is discarded, and
  // the "plugin:" prefix must match in case.
  const Case cases[] = {
      {"plugin:window|title", {{"window", "title"}}},
      {"plugin:window", {{"window", ""}}},
      {"plugin:window|title|more", {{"window", "title"}}},
      {"plugin:|x", {{"", "x"}}},
      {"window|title", std::nullopt},
      {"Plugin:window|title", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parse_plugin_command(c.text);
    // Fatal, so that the expected pair is present whenever the parsed one is read below.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->plugin, c.expected->first) << c.text;
      EXPECT_EQ(parsed->command, c.expected->second) << c.text;
    }
  }
}

TEST(RoutingTexts, AreTheFixedForms) {
  // This text carries the full command as requested, while command_not_found below is given only
  // the part after the bar.
  EXPECT_EQ(not_allowed("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(plugin_not_found("tray"), "plugin tray not found");
  EXPECT_EQ(command_not_found("activity_name"), "Command activity_name not found");
}

}  // namespace
}  // namespace veltrane
