/*
 * Checks how the optional window label of a command is read from its JSON body, through the same
 * two steps of decoding the argument and then interpreting it.
 */
#include "commands/window/target_label.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// The `label` argument as the window commands decode it, then the label it names.
Result<std::optional<std::string>> decoded_label(std::string command, Json body) {
  // The command name matters only for failures, where it appears in the error text.
  auto values = arguments(kWindowLabel).decode(Arguments(std::move(command), std::move(body)));
  if (!values) return values.take_error();
  return target_label(std::get<0>(std::move(values).value()));
}

TEST(TargetLabel, EmptyForms) {
  for (const char* body : {R"({})", R"({"label":null})", R"({"label":""})"}) {
    auto label = decoded_label("title", Json::parse(body));
    // Two layers are checked: decoding succeeded, and the label inside is absent.
    ASSERT_TRUE(label) << body;
    EXPECT_FALSE(label->has_value()) << body;
  }
}

TEST(TargetLabel, NamesAreKeptExactly) {
  for (const char* name : {"main", "Main", " main"}) {
    auto label = decoded_label("title", Json{{"label", name}});
    ASSERT_TRUE(label) << name;
    // The fallback "?" equals none of the names, so a lost label shows up as a mismatch.
    EXPECT_EQ(label->value_or("?"), name);
  }
}

TEST(TargetLabel, NonStringsFailAsArguments) {
  auto label = decoded_label("inner_size", Json{{"label", 5}});
  ASSERT_FALSE(label);
  EXPECT_EQ(label.error().message,
            "invalid args `label` for command `inner_size`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace veltrane
