#pragma once

#include <cstdint>

namespace veltrane {

// The toolkit works in logical pixels; the page gets device pixels: logical times scale, rounded
// to nearest, saturated at the bounds of the result type, NaN as 0.
std::int32_t physical_position(double logical, double scale);
// As physical_position; a negative size becomes 0.
std::uint32_t physical_size(double logical, double scale);

// A page coordinate as a 32-bit integer: the fraction dropped, saturated, NaN as 0.
std::int32_t saturating_i32(double value);

}  // namespace veltrane
