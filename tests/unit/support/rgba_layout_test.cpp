/*
 * Checks that rgba_layout gives sizes at 4 bytes a pixel, and none when the width, height or
 * stride does not fit an int.
 */
#include "support/rgba_layout.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(RgbaLayout, FitsTheToolkitsIntsWithoutWrapping) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::optional<std::uint64_t> bytes;  // absent: no layout
    int stride;
  };
  // 536870911 * 4 = 2147483644 still fits an int; one pixel more gives 2147483648, which does not.
  // An empty image is refused too if its height is too large.
  const Case cases[] = {
      {32, 32, 4096, 128},
      {0, 0, 0, 0},
      {0, 4294967295u, std::nullopt, 0},
      {1, 2147483647, 8589934588ull, 4},
      {536870911, 1, 2147483644, 2147483644},  // the widest row whose stride fits an int
      {536870912, 1, std::nullopt, 0},
      {2147483648u, 2147483648u, std::nullopt, 0},  // 4 bytes a pixel would wrap to 0 in 64 bits
      {4294967295u, 4294967295u, std::nullopt, 0},
      {1, 2147483648u, std::nullopt, 0},
      {536870911, 2147483647, 4611686007689969668ull, 2147483644},
  };
  for (const Case& c : cases) {
    auto layout = rgba_layout(c.width, c.height);
    ASSERT_EQ(layout.has_value(), c.bytes.has_value()) << c.width << "x" << c.height;
    if (!layout) continue;
    EXPECT_EQ(layout->bytes, *c.bytes) << c.width << "x" << c.height;
    EXPECT_EQ(layout->stride, c.stride) << c.width << "x" << c.height;
    // Casting back shows that the signed fields kept the value.
    EXPECT_EQ(static_cast<std::uint32_t>(layout->width), c.width);
    EXPECT_EQ(static_cast<std::uint32_t>(layout->height), c.height);
  }
}

}  // namespace
}  // namespace veltrane
