/*
 * Checks the conversions from floating-point page values to integer pixels at their edges. Scaled
 * positions and sizes round to the nearest integer, while plain page coordinates lose their
 * fraction. All three clamp to the range of their result type and turn NaN into 0, so no input
 * reaches an out-of-range cast, which C++ leaves undefined.
 */
#include "commands/window/pixel_conversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

TEST(PixelConversion, PositionsScaleRoundAndSaturate) {
  struct Case {
    double logical;
    double scale;
    std::int32_t expected;
  };
  // The product is rounded, not the input: 1.5 x 1.5 is 2.25 and gives 2. 2e9 x 2 is 4e9, above
  // 2147483647, so it clamps. NaN as either factor gives 0.
  const Case cases[] = {
      {320, 1, 320},     {320, 2, 640},      {-15, 2, -30},      {10.25, 2, 21},  // 20.5 rounds away from
                                                                                  // zero
      {-10.25, 2, -21},  {10.2, 1, 10},      {1.5, 1.5, 2},                       // 2.25
      {2e9, 2, kI32Max}, {-2e9, 2, kI32Min}, {kInf, 1, kI32Max}, {-kInf, 1, kI32Min}, {kNaN, 2, 0},
      {5, kNaN, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(physical_position(c.logical, c.scale), c.expected) << c.logical << " x " << c.scale;
}

TEST(PixelConversion, SizesAreNeverNegative) {
  struct Case {
    double logical;
    double scale;
    std::uint32_t expected;
  };
  // The upper limit is 4294967295, so 3e9 x 2 = 6e9 clamps to it, and negative values end at 0.
  const Case cases[] = {
      {1280, 1, 1280},    {1280, 2, 2560}, {849.5, 1, 850},
      {-1, 1, 0},         {-0.4, 1, 0},    {3e9, 2, kU32Max},  // past the signed range: still a size
      {kInf, 1, kU32Max}, {kNaN, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(physical_size(c.logical, c.scale), c.expected) << c.logical << " x " << c.scale;
}

TEST(PixelConversion, PageCoordinatesDropTheFractionAndSaturate) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  // Cutting goes towards zero, so -100.9 becomes -100 and not -101.
  const Case cases[] = {
      {100, 100},       {100.9, 100},      {-100.9, -100}, {2147483647.5, kI32Max},
      {1e300, kI32Max}, {-1e300, kI32Min}, {kNaN, 0},      {-kInf, kI32Min},
  };
  for (const auto& c : cases) EXPECT_EQ(saturating_i32(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace veltrane
