/*
 * Checks that percent_decode_lossy decodes valid escapes and leaves malformed ones as written.
 */
#include "support/percent_decode.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // UTF-8 is judged on the decoded bytes: C3 A9 together form one character, while a lone FF
  // becomes U+FFFD.
  const Case cases[] = {
      {"plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"plain", "plain"},
      {"%zz", "%zz"},
      {"trailing%2", "trailing%2"},
      {"%C3%A9", "é"},
      {"%FF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace veltrane
