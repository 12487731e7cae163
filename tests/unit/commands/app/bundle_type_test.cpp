/*
 * Checks the lookup from a bundle marker to its short package name, then what the test build
 * reports for itself. The whole marker is compared, case included, so a bare suffix, a longer
 * suffix or another prefix gives no name.
 */
#include "commands/app/bundle_type.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(BundleType, MapsTheWholeMarker) {
  struct Case {
    std::string marker;
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"__SHELL_BUNDLE_TYPE_VAR_DEB", "deb"},
      {"__SHELL_BUNDLE_TYPE_VAR_RPM", "rpm"},
      {"__SHELL_BUNDLE_TYPE_VAR_APP", "appimage"},
      {"__SHELL_BUNDLE_TYPE_VAR_PAC", "pacman"},
      {"__SHELL_BUNDLE_TYPE_VAR_MSI", "msi"},
      {"__SHELL_BUNDLE_TYPE_VAR_NSS", "nsis"},
      {"__SHELL_BUNDLE_TYPE_VAR_UNK", std::nullopt},
      {"__SHELL_BUNDLE_TYPE_VAR_deb", std::nullopt},
      {"__SHELL_BUNDLE_TYPE_VAR_DEBX", std::nullopt},
      {"__OTHER_BUNDLE_TYPE_VAR_DEB", std::nullopt},
      {"DEB", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundle_type_of(c.marker), c.expected) << c.marker;
}

// Pins the marker compiled into this build; bundle_type() has to agree with mapping that same
// marker.
TEST(BundleType, ThisBuildIsAnAppImage) {
  EXPECT_EQ(bundle_marker(), "__SHELL_BUNDLE_TYPE_VAR_APP");
  EXPECT_EQ(bundle_type(), "appimage");
}

}  // namespace
}  // namespace veltrane
