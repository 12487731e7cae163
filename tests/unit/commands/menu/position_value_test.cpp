/*
 * Checks how a position is decoded from JSON and turned into integer popup coordinates. The value
 * is an object with a single key, Physical for whole numbers or Logical for floating-point ones,
 * and holds x and y by name or as a pair. popup_anchor divides the physical values by the scale
 * and leaves the logical ones undivided, so both end in the same units.
 */
#include "commands/menu/position_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace veltrane {
namespace {

using Physical = PositionValue::PhysicalPosition;
using Logical = PositionValue::LogicalPosition;

TEST(PositionValue, ObjectAndPairForms) {
  struct Case {
    const char* json;
    std::variant<Physical, Logical> expected;
  };
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 doesn't fit an int
  // and would have another type before the minus applies.
  const Case cases[] = {
      {R"({"Physical": {"x": 10, "y": -20}})", Physical{10, -20}},
      {R"({"Physical": [2147483647, -2147483648]})", Physical{2147483647, -2147483647 - 1}},
      {R"({"Logical": {"x": 1.5, "y": 2}})", Logical{1.5, 2.0}},
      {R"({"Logical": [0.25, -3.5]})", Logical{0.25, -3.5}},
  };
  for (const auto& c : cases) {
    auto position = decode<PositionValue>(Json::parse(c.json));
    ASSERT_TRUE(position) << c.json << ": " << position.error().message;
    EXPECT_EQ(position->value, c.expected) << c.json;
  }
}

TEST(PositionValue, Errors) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Physical values are not rounded or clamped on decoding: 1.5 is a type error, and 2147483648,
  // one past the i32 maximum, a value error. Logical takes whole numbers too, but not numbers in
  // quotes.
  const Case cases[] = {
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Physical": [1, 2], "Logical": [1, 2]})", "invalid value: map, expected map with a single key"},
      {R"({"physical": [1, 2]})", "unknown variant `physical`, expected `Physical` or `Logical`"},
      {R"("Physical")", "invalid type: string \"Physical\", expected map with a single key"},
      {R"({"Physical": {"x": 1.5, "y": 2}})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"Physical": {"x": 2147483648, "y": 0}})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"Physical": {"x": 1}})", "missing field `y`"},
      {R"({"Logical": [1]})", "invalid length 1, expected struct LogicalPosition with 2 elements"},
      {R"({"Logical": {"x": "1", "y": 2}})", "invalid type: string \"1\", expected f64"},
      {R"({"Logical": 3})", "invalid type: integer `3`, expected struct LogicalPosition"},
  };
  for (const auto& c : cases) {
    auto position = decode<PositionValue>(Json::parse(c.json));
    ASSERT_FALSE(position) << c.json;
    EXPECT_EQ(position.error().message, c.message);
  }
}

// Fractions are cut towards zero: 41 / 2 gives 20, -41 / 2 gives -20, and 20.9 gives 20.
// Out-of-range logical values stop at the int limits, since converting such a double to int
// directly is undefined behaviour in C++.
TEST(PositionValue, PopupAnchorDividesDevicePixelsAndSaturatesLogicalOnes) {
  using Physical = PositionValue::PhysicalPosition;
  using Logical = PositionValue::LogicalPosition;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    PositionValue position;
    int scale;
    PopupAnchor expected;
  };
  // Cut to 32 bits, 4294967295 would become -1, so it stands beside a real -1 to tell clamping
  // from wrapping. A NaN has no nearest limit and gives 0. The logical row with scale 2 shows that
  // the scale is not applied there.
  const Case cases[] = {
      {{Physical{41, -41}}, 2, {20, -20}},
      {{Physical{2147483647, -2147483647 - 1}}, 1, {2147483647, -2147483647 - 1}},
      {{Physical{2147483647, -2147483647 - 1}}, 3, {715827882, -715827882}},
      {{Logical{20.9, -20.9}}, 2, {20, -20}},
      {{Logical{1e308, -1e308}}, 1, {2147483647, -2147483647 - 1}},
      {{Logical{9007199254740993.0, 18446744073709551616.0}}, 1, {2147483647, 2147483647}},
      {{Logical{4294967295.0, -1}}, 1, {2147483647, -1}},
      {{Logical{nan, infinity}}, 1, {0, 2147483647}},
      {{Logical{-infinity, 0}}, 1, {-2147483647 - 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(popup_anchor(c.position, c.scale), c.expected) << c.expected.x;
}

}  // namespace
}  // namespace veltrane
