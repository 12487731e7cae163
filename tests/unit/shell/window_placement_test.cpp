/*
 * Runs fitted_size for one 1280 by 850 window over a table of screen areas and frame sizes. Each
 * side is cut to the area less the frame, but not below the minimum: 768 - 28 gives 740, while 600
 * - 28 = 572 is raised to 650.
 */
#include "shell/window_placement.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(WindowPlacement, AWindowOpensAtItsSizeWhereItFitsElseAtTheLargestThatFits) {
  const SizeLimits limits{900, 650, std::nullopt, std::nullopt};
  struct Case {
    const char* screen;
    LogicalRect area;
    LogicalSize frame;
    LogicalSize opens_at;
  };
  // An area's offset is not subtracted: below the panel, the height stays 736.
  const Case cases[] = {
      {"roomy", {0, 0, 1920, 1080}, {0, 28}, {1280, 850}},
      {"exactly the framed size", {0, 0, 1280, 878}, {0, 28}, {1280, 850}},
      {"1366x768 with a title bar", {0, 0, 1366, 768}, {2, 28}, {1280, 740}},
      {"1366x768 below a panel", {0, 32, 1366, 736}, {0, 0}, {1280, 736}},
      {"1920x1080 at scale 1.5", {0, 0, 1280, 720}, {0, 37}, {1280, 683}},
      {"smaller than the minimum", {0, 0, 800, 600}, {0, 28}, {900, 650}},
      {"narrower than the window", {0, 0, 1024, 900}, {4, 0}, {1020, 850}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(fitted_size(1280, 850, limits, c.area, c.frame), c.opens_at);
  }
}

}  // namespace
}  // namespace veltrane
