/*
 * Pins down the glob dialect for labels in two steps: compiling a pattern, which either succeeds
 * or gives an error quoting the pattern, and matching a compiled pattern against a whole label.
 * Malformed patterns must fail in the first step, so matching has no error to report.
 */
#include "permissions/label_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

TEST(LabelPattern, MatchesWholeLabelsCaseSensitively) {
  struct Case {
    std::string_view pattern;
    std::string_view label;
    bool matches;
  };
  // The table holds only a view of this string, so it has to outlive the cases.
  const std::string long_label(300, 'a');
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "Main", false},
      {"main", "xmain", false},
      {"main", "", false},
      {"main*", "mainx", true},
      {"main-?", "main-2", true},
      {"main-?", "main-22", false},
      {"*", "settings/advanced", true},  // labels may contain "/", and `*` runs across it
      {"w[0-9]", "w7", true},
      {"w[!0-9]", "w7", false},
      {"w[[:digit:]]", "w7", true},
      {"a*", long_label, true},
      {"a*", std::string_view("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error().message;
    EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
  }
}

TEST(LabelPattern, RefusesMalformedPatternsAtCompileTime) {
  struct Case {
    std::string_view pattern;
    std::string_view message;
  };
  // In "[]" the bracket right after the opening one is an ordinary member of the set, so the
  // expression still lacks its end.
  const Case cases[] = {
      {"", "invalid label pattern \"\": empty pattern"},
      {"main[", "invalid label pattern \"main[\": unterminated bracket expression"},
      {"[]", "invalid label pattern \"[]\": unterminated bracket expression"},
      {"w[[:digits:]]", "invalid label pattern \"w[[:digits:]]\": unknown character class"},
      {"main\\", "invalid label pattern \"main\\\": ends with an escape"},
  };
  for (const Case& c : cases) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_FALSE(pattern) << c.pattern;
    EXPECT_EQ(pattern.error().message, c.message);
  }
  // The explicit length keeps the NUL inside the view; a plain literal would be cut to "ma" and
  // compile.
  EXPECT_FALSE(LabelPattern::compile(std::string_view("ma\0in", 5)));
}

}  // namespace
}  // namespace veltrane
