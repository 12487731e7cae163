/*
 * Tests the character rule of EventName twice: directly through parse, and through
 * Arguments::required, where the same failure comes back wrapped in the names of the argument and
 * the command.
 */
#include "bridge/event_name.h"

#include <gtest/gtest.h>

#include "support/arguments.h"

namespace veltrane {
namespace {

TEST(EventName, FollowsTheCharacterRule) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The empty name is valid, and so are letters outside ASCII. The lone byte 0xFF is refused
  // because it is not UTF-8.
  const Case cases[] = {
      {"shell://resize", true}, {"a-b/c:d_e9", true}, {"", true},      {"événement", true},
      {"事件", true},           {"a b", false},       {"a.b", false},  {"it's", false},
      {"a\"b", false},          {"a\\b", false},      {"\xff", false},
  };
  for (const auto& c : cases) {
    auto name = EventName::parse(c.name);
    EXPECT_EQ(name.ok(), c.valid) << c.name;
    if (name)
      EXPECT_EQ(name->text(), c.name);
    else
      EXPECT_EQ(name.error().message, kInvalidEventNameMessage);
  }
}

TEST(EventName, ArgumentFailuresAreWrapped) {
  struct Case {
    Json event;
    const char* message;
  };
  const Case cases[] = {
      {"with space",
       "invalid args `event` for command `emit`: Event name must include only alphanumeric characters, `-`, "
       "`/`, `:` and `_`."},
      {5, "invalid args `event` for command `emit`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    Arguments args("emit", Json{{"event", c.event}});
    auto name = args.required<EventName>("event");
    // ASSERT leaves the test here, so error() is not read from a result that succeeded.
    ASSERT_FALSE(name) << c.event;
    EXPECT_EQ(name.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
