/*
 * Pins the compiled-in package information, including how the version text splits into numbers and
 * into pre-release and build parts that are empty when the version has none.
 */
#include "settings/package_info.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(PackageInfoTest, CompiledInValues) {
  auto info = make_package_info();
  ASSERT_TRUE(info.ok()) << info.error().message;
  EXPECT_EQ(info->name, "Veltrane");
  EXPECT_EQ(info->version.str(), "2.3.0");
  EXPECT_EQ(info->version.major, 2u);
  EXPECT_EQ(info->version.minor, 3u);
  EXPECT_EQ(info->version.patch, 0u);
  EXPECT_EQ(info->version.pre_release, "");
  EXPECT_EQ(info->version.build, "");
  EXPECT_EQ(info->authors, "you");
  EXPECT_EQ(info->description, "A Shell App");
  EXPECT_EQ(info->internal_name, "app");
}

}  // namespace
}  // namespace veltrane
