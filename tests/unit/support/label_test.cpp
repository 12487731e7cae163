#include "support/label.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(LabelRule, AcceptsLettersDigitsAndTheFourMarks) {
  struct Case {
    const char* label;
    bool valid;
  };
  const Case cases[] = {
      {"main", true},      {"settings-2", true}, {"a/b:c_d", true}, {"", true},
      {"fenêtre", true},   {"窗口", true},        {"٣", true},       {"my window", false},
      {"main!", false},    {"a.b", false},       {"tab\t", false},  {"quote'", false},
      {"\xff\xfe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_label_text(c.label), c.valid) << c.label;
}

}  // namespace
}  // namespace veltrane
