/*
 * Checks parsing, origin comparison and relative references in Url.
 */
#include "support/url.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Url, DropsDefaultPortsAndLowersHosts) {
  auto a = Url::parse("https://App.Example.com:443/x?y#z");
  auto b = Url::parse("https://app.example.com/");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->same_origin(*b));
  // 443 is the default for https, so it is dropped, and both addresses share an origin despite
  // their different paths.
  EXPECT_EQ(a->port(), std::nullopt);
  auto c = Url::parse("https://app.example.com:8443/");
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->same_origin(*b));
  EXPECT_EQ(c->port(), 8443);
}

TEST(Url, ResolvesRelativeReferences) {
  auto base = Url::parse("https://app.example.com/");
  ASSERT_TRUE(base);
  auto about = base->resolve("about.html");
  ASSERT_TRUE(about);
  EXPECT_EQ(about->str(), "https://app.example.com/about.html");
}

TEST(Url, RejectsRelativeText) {
  // Without a scheme there is nothing absolute to parse; such text needs a base and resolve().
  EXPECT_FALSE(Url::parse("not a url"));
  EXPECT_FALSE(Url::parse("/relative/path"));
}

}  // namespace
}  // namespace veltrane
