/*
 * Tests the textual channel reference, the prefix `__CHANNEL__:` followed by a decimal id, first
 * through parse_channel_ref and then through decode<ChannelRef> on a JSON argument, which words
 * its errors differently.
 */
#include "bridge/channel_ref.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(ChannelRef, ParsesThePrefixAndADecimalId) {
  struct Case {
    const char* text;
    std::optional<CallbackId> id;
    const char* message;
  };
  // A missing prefix, which is case-sensitive, gives the "channel string" error; a bad id after it
  // gives the "channel ID" error. The largest id is 4294967295. One more is refused rather than
  // wrapped to 0, and so is the twenty-digit value, which would not fit 64 bits either.
  const Case cases[] = {
      {"__CHANNEL__:0", 0, ""},
      {"__CHANNEL__:+7", 7, ""},
      {"__CHANNEL__:4294967295", 4294967295u, ""},
      {"__CHANNEL__:", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:+", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:-7", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:7a", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__: 7", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:4294967296", std::nullopt, "invalid channel ID"},
      {"__CHANNEL__:99999999999999999999", std::nullopt, "invalid channel ID"},
      {"7", std::nullopt, "invalid channel string"},
      {"__channel__:7", std::nullopt, "invalid channel string"},
      {"", std::nullopt, "invalid channel string"},
  };
  for (const auto& c : cases) {
    auto id = parse_channel_ref(c.text);
    // This tests whether an id is expected, not its value, so the row for id 0 takes the success
    // branch.
    if (c.id) {
      ASSERT_TRUE(id) << c.text;
      EXPECT_EQ(*id, *c.id);
    } else {
      ASSERT_FALSE(id) << c.text;
      EXPECT_EQ(id.error().message, c.message) << c.text;
    }
  }
}

TEST(ChannelRef, DecodesFromAnArgument) {
  auto ref = decode<ChannelRef>(Json("__CHANNEL__:+12"));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->id, 12u);

  struct Case {
    Json value;
    const char* message;
  };
  // A value that is not a string is reported by its type. Both kinds of parse error end in one
  // message that quotes the whole string.
  const Case cases[] = {
      {Json(5), "invalid type: integer `5`, expected a string"},
      {Json(nullptr), "invalid type: null, expected a string"},
      {Json("__CHANNEL__:-1"),
       "invalid channel value `__CHANNEL__:-1`, expected a string in the `__CHANNEL__:ID` format"},
      {Json("channel"), "invalid channel value `channel`, expected a string in the `__CHANNEL__:ID` format"},
  };
  for (const auto& c : cases) {
    auto decoded = decode<ChannelRef>(c.value);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
