/*
 * Checks the small subset of URL pattern syntax that is accepted: a literal origin followed by a
 * path in which `*` matches any run of characters. Compiling refuses anything else, and a compiled
 * pattern is matched against an address that has already gone through the URL parser.
 */
#include "permissions/url_pattern.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(UrlPattern, MatchesOriginExactlyAndPathByGlob) {
  struct Case {
    std::string_view pattern;
    std::string_view address;
    bool matches;
  };
  // Parsing lowercases the host and drops the default port, so `DOCS.example.com:443` equals the
  // plain origin, while port 8443 is a different one. Without a `*`, the path has to be equal in
  // full.
  const Case cases[] = {
      {"https://docs.example.com/*", "https://docs.example.com/a/b?q=1#f", true},
      {"https://docs.example.com/*", "https://DOCS.example.com:443/", true},
      {"https://docs.example.com/*", "http://docs.example.com/", false},
      {"https://docs.example.com/*", "https://docs.example.com:8443/", false},
      {"https://docs.example.com/*", "https://other.example.com/", false},
      {"https://docs.example.com:8443/*", "https://docs.example.com:8443/x", true},
      {"https://docs.example.com/help/*", "https://docs.example.com/help/a/b", true},
      {"https://docs.example.com/help/*", "https://docs.example.com/other", false},
      {"https://docs.example.com/", "https://docs.example.com/", true},
      {"https://docs.example.com/", "https://docs.example.com/x", false},
  };
  for (const Case& c : cases) {
    auto pattern = UrlPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error().message;
    auto address = Url::parse(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(pattern->matches(*address), c.matches) << c.pattern << " vs " << c.address;
  }
}

TEST(UrlPattern, RefusesSyntaxOutsideTheSupportedSubset) {
  // Wildcards in host or port, named parts, groups, queries, fragments, user names and a missing
  // path or scheme each have to fail, rather than be read as literal text.
  const std::string_view refused[] = {
      "https://*.example.com/*",   "https://example.com:*/",   "https://example.com/books/:id",
      "https://example.com/(a|b)", "https://example.com/?q=1", "https://example.com/#top",
      "https://user@example.com/", "https://example.com",      "example.com/*",
      "https://example.com/{a}?",
  };
  for (std::string_view text : refused) {
    auto pattern = UrlPattern::compile(text);
    ASSERT_FALSE(pattern) << text;
    // Only the common start is compared, as the reason differs from entry to entry.
    EXPECT_TRUE(pattern.error().message.starts_with("URL pattern \"")) << pattern.error().message;
  }
}

}  // namespace
}  // namespace veltrane
