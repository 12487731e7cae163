#include "commands/menu/position_value.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

using Physical = PositionValue::PhysicalPosition;
using Logical = PositionValue::LogicalPosition;

TEST(PositionValue, ObjectAndPairForms) {
  struct Case {
    const char* json;
    std::variant<Physical, Logical> expected;
  };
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

}  // namespace
}  // namespace veltrane
