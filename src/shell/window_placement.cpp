/*
 * Works out window sizes and positions as plain arithmetic, without toolkit calls. Sizes are
 * fitted one side at a time in logical pixels. Centring converts to physical pixels, halves the
 * free space there and converts back.
 */
#include "shell/window_placement.h"

#include <algorithm>
#include <cmath>

namespace veltrane {

namespace {

// Clamps before the cast, because converting an out-of-range double to an integer is undefined. A
// negative size becomes 0.
std::int32_t to_physical(double logical, int scale) {
  double value = std::round(logical * scale);
  return static_cast<std::int32_t>(std::clamp(value, 0.0, 2147483647.0));
}

// Positions keep their sign, as a work area may begin at negative coordinates.
std::int32_t to_physical_signed(double logical, int scale) {
  double value = std::round(logical * scale);
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The minimum counts only when the asked size does not fit: 1000 asked, 900 available and a
// minimum of 950 give 950, which overhangs the area.
double fitted_side(double asked, std::optional<double> minimum, double available) {
  if (asked <= available) return asked;
  return std::max(available, minimum.value_or(0.0));
}

}  // namespace

LogicalSize fitted_size(double width, double height, const SizeLimits& limits, const LogicalRect& work_area,
                        const LogicalSize& frame) {
  return {fitted_side(width, limits.min_width, work_area.width - frame.width),
          fitted_side(height, limits.min_height, work_area.height - frame.height)};
}

LogicalPoint centred_position(double width, double height, const SizeLimits& limits, const LogicalRect& area,
                              int scale_factor) {
  int scale = std::max(scale_factor, 1);
  // The maximum is applied after the minimum and so wins if the two conflict.
  if (limits.min_width) width = std::max(width, *limits.min_width);
  if (limits.min_height) height = std::max(height, *limits.min_height);
  if (limits.max_width) width = std::min(width, *limits.max_width);
  if (limits.max_height) height = std::min(height, *limits.max_height);
  std::int32_t window_width = to_physical(width, scale);
  std::int32_t window_height = to_physical(height, scale);
  std::int32_t area_x = to_physical_signed(area.x, scale);
  std::int32_t area_y = to_physical_signed(area.y, scale);
  std::int32_t area_width = to_physical(area.width, scale);
  std::int32_t area_height = to_physical(area.height, scale);
  // Signed 32-bit halving truncates toward zero, as C++ integer division does.
  std::int32_t x = area_x + (area_width - window_width) / 2;
  std::int32_t y = area_y + (area_height - window_height) / 2;
  // The result can be fractional: at scale 2, a width of 801 in an area of 1920 at 0 gives (3840 -
  // 1602) / 2 = 1119, or 559.5 logical.
  return {static_cast<double>(x) / scale, static_cast<double>(y) / scale};
}

}  // namespace veltrane
