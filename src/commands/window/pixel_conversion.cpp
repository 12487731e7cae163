/*
 * Turns doubles into 32-bit integers, rounding or truncating first and then clamping.
 */
#include "commands/window/pixel_conversion.h"

#include <cmath>
#include <limits>

namespace veltrane {

namespace {

// Clamps in double, where every bound of a 32-bit type is exact, before converting.
template <typename T>
T saturate(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= low) return std::numeric_limits<T>::min();
  if (value >= high) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace

std::int32_t physical_position(double logical, double scale) {
  // Halves round away from zero: 5 at scale 1.5 is 7.5 and becomes 8.
  return saturate<std::int32_t>(std::round(logical * scale));
}

std::uint32_t physical_size(double logical, double scale) {
  return saturate<std::uint32_t>(std::round(logical * scale));
}

std::int32_t saturating_i32(double value) {
  // Truncation goes toward zero, so -3.7 becomes -3.
  return saturate<std::int32_t>(std::trunc(value));
}

}  // namespace veltrane
