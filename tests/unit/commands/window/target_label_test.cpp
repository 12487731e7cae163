#include "commands/window/target_label.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(TargetLabel, EmptyForms) {
  for (const char* body : {R"({})", R"({"label":null})", R"({"label":""})"}) {
    auto label = target_label(Arguments("title", Json::parse(body)));
    ASSERT_TRUE(label) << body;
    EXPECT_FALSE(label->has_value()) << body;
  }
}

TEST(TargetLabel, NamesAreKeptExactly) {
  for (const char* name : {"main", "Main", " main"}) {
    auto label = target_label(Arguments("title", Json{{"label", name}}));
    ASSERT_TRUE(label) << name;
    EXPECT_EQ(label->value_or("?"), name);
  }
}

TEST(TargetLabel, NonStringsFailAsArguments) {
  auto label = target_label(Arguments("inner_size", Json{{"label", 5}}));
  ASSERT_FALSE(label);
  EXPECT_EQ(label.error().message,
            "invalid args `label` for command `inner_size`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace veltrane
