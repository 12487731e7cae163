/*
 * Checks the drawn window icon as raw RGBA bytes, four to a pixel and row by row. The renderer is
 * tried at several sizes, and the compiled-in pixels must equal what it draws at 32, so a change
 * to the design needs both updated.
 */
#include "settings/default_icon.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Alpha is the fourth byte of a pixel: at size 32, x 16 and y 16 it is (16 * 32 + 16) * 4 + 3 =
// 2115.
std::uint8_t alpha_at(std::span<const std::uint8_t> rgba, std::uint32_t size, std::uint32_t x,
                      std::uint32_t y) {
  return rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3];
}

TEST(DefaultIconTest, ThirtyTwoSquareRgba) {
  EXPECT_EQ(kDefaultIconWidth, 32u);
  EXPECT_EQ(kDefaultIconHeight, 32u);
  EXPECT_EQ(default_icon_rgba().size(), 4096u);
}

TEST(DefaultIconTest, CornersTransparentCentreOpaqueAtEverySize) {
  for (std::uint32_t size : {16u, 32u, 128u, 256u}) {
    const Bytes pixels = render_default_icon(size);
    ASSERT_EQ(pixels.size(), std::size_t{size} * size * 4) << size;
    const std::uint32_t last = size - 1;
    for (auto [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}}) {
      const std::size_t at = (std::size_t{y} * size + x) * 4;
      // All four bytes must be zero, so a transparent corner may not carry leftover colour.
      EXPECT_TRUE(std::all_of(pixels.begin() + at, pixels.begin() + at + 4, [](auto v) { return v == 0; }))
          << size << " corner " << x << "," << y;
    }
    EXPECT_EQ(alpha_at(pixels, size, size / 2, size / 2), 255) << size;
  }
}

TEST(DefaultIconTest, CompiledPixelsAreTheDesignAtThirtyTwo) {
  const auto compiled = default_icon_rgba();
  const Bytes rendered = render_default_icon(32);
  // The form with both ends also fails when the lengths differ.
  EXPECT_TRUE(std::equal(compiled.begin(), compiled.end(), rendered.begin(), rendered.end()));
}

TEST(DefaultIconTest, EdgesAreSoft) {
  // Anti-aliasing leaves partly covered pixels along the outline.
  const auto pixels = default_icon_rgba();
  int partial = 0;
  // Starts at the first alpha byte and steps a whole pixel; each true comparison adds one.
  for (std::size_t i = 3; i < pixels.size(); i += 4) partial += pixels[i] > 0 && pixels[i] < 255;
  EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace veltrane
