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
      {"main", true},
      {"settings-2", true},
      {"a/b:c_d", true},
      {"", true},
      {"fenêtre", true},
      {"窗口", true},
      {"٣", true},
      {"my window", false},
      {"main!", false},
      {"a.b", false},
      {"tab\t", false},
      {"quote'", false},
      {"\xff\xfe", false},
      // The Alphabetic property takes in combining vowel signs and other marks that belong to
      // words, and circled letters; numbers are every Number category.
      {"हिंदी", true},
      {"สวัสดี", true},
      {"Ⓐ", true},
      {"x\u0345", true},
      {"Ⅻ", true},
      {"½", true},
      {"²", true},
      {"x\u0301", false},
      {"a\u200d", false},
      {"🙂", false},
      {"\u00a0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_label_text(c.label), c.valid) << c.label;
}

}  // namespace
}  // namespace veltrane
