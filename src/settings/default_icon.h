#pragma once

#include <cstdint>
#include <span>

#include "support/json.h"

namespace veltrane {

inline constexpr std::uint32_t kDefaultIconWidth = 32;
inline constexpr std::uint32_t kDefaultIconHeight = 32;
inline constexpr std::size_t kDefaultIconBytes = kDefaultIconWidth * kDefaultIconHeight * 4;

// The window icon compiled into the program: 32 x 32 pixels, rows top to bottom, RGBA with
// straight alpha. Constant storage, so it can be used in place.
std::span<const std::uint8_t, kDefaultIconBytes> default_icon_rgba();

// The same design rendered at `size` x `size` pixels (for the packaging icons), same layout.
Bytes render_default_icon(std::uint32_t size);

}  // namespace veltrane
