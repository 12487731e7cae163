/*
 * Checks that SemVer splits a version into its parts, prints it back unchanged and rejects
 * malformed text.
 */
#include "support/semver.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(SemVer, ParsesAndPrintsTheProductVersion) {
  auto version = SemVer::parse("2.3.0");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 2u);
  EXPECT_EQ(version->minor, 3u);
  EXPECT_EQ(version->patch, 0u);
  EXPECT_TRUE(version->pre_release.empty());
  EXPECT_TRUE(version->build.empty());
  EXPECT_EQ(version->str(), "2.3.0");
}

TEST(SemVer, KeepsPreReleaseAndBuild) {
  auto version = SemVer::parse("1.0.0-rc.1+build.5");
  ASSERT_TRUE(version);
  // The "-" and "+" separators are not stored with the parts; str() puts them back.
  EXPECT_EQ(version->pre_release, "rc.1");
  EXPECT_EQ(version->build, "build.5");
  EXPECT_EQ(version->str(), "1.0.0-rc.1+build.5");
}

TEST(SemVer, RejectsMalformedText) {
  // A leading zero is refused, and so is a separator with nothing after it.
  for (const char* text : {"", "2", "2.3", "2.3.x", "02.3.0", "2.3.0-", "2.3.0+", "2..0", "-1.0.0"})
    EXPECT_FALSE(SemVer::parse(text)) << text;
}

}  // namespace
}  // namespace veltrane
