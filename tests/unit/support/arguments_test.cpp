/*
 * Checks how Arguments reads typed values by key from a command's payload, which is either a JSON
 * object or raw bytes. A failed read returns an error whose message names both the key and the
 * command.
 */
#include "support/arguments.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Arguments, MissingRequiredKeyIsWrapped) {
  Arguments args("monitor_from_point", Json{{"x", 1.0}});
  auto y = args.required<double>("y");
  ASSERT_FALSE(y);
  EXPECT_EQ(y.error().message,
            "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required key y");
}

TEST(Arguments, BytesBodyNamesTheKey) {
  Arguments args("join", Bytes{1, 2});
  // A bytes body has no keys to look up, so even an optional read is an error here, not an absent
  // value.
  auto paths = args.optional<std::string>("paths");
  ASSERT_FALSE(paths);
  EXPECT_EQ(paths.error().message,
            "invalid args `paths` for command `join`: command join expected a value for key paths but the IPC call "
            "used a bytes payload");
}

TEST(Arguments, OptionalAbsentOrNullIsNotGiven) {
  Arguments args("title", Json{{"label", nullptr}});
  auto label = args.optional<std::string>("label");
  // Two layers are checked: the read succeeded, and the optional inside it is empty. A null value
  // counts the same as a missing key.
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->has_value());
  auto other = args.optional<std::string>("other");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_value());
}

TEST(Arguments, WrongTypesCarryTheReadersMessage) {
  struct Case {
    Json value;
    const char* message;
  };
  const Case cases[] = {
      {Json(5), "invalid type: integer `5`, expected a string"},
      {Json(true), "invalid type: boolean `true`, expected a string"},
      {Json::array(), "invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    Arguments args("title", Json{{"label", c.value}});
    auto label = args.optional<std::string>("label");
    ASSERT_FALSE(label);
    EXPECT_EQ(label.error().message, std::string("invalid args `label` for command `title`: ") + c.message);
  }
}

TEST(Arguments, IntegerBoundsAreChecked) {
  Arguments args("close", Json{{"rid", -1}});
  // -1 is an integer, so the type is right and only the range fails, which gives "invalid value"
  // rather than "invalid type".
  auto rid = args.required<std::uint32_t>("rid");
  ASSERT_FALSE(rid);
  EXPECT_EQ(rid.error().message, "invalid args `rid` for command `close`: invalid value: integer `-1`, expected u32");
}

}  // namespace
}  // namespace veltrane
