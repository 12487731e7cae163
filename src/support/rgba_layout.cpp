#include "support/rgba_layout.h"

#include <limits>

namespace veltrane {

std::optional<RgbaLayout> rgba_layout(std::uint32_t width, std::uint32_t height) {
  constexpr std::uint64_t int_max = std::numeric_limits<int>::max();
  // In 64 bits these products cannot wrap: a side below 2^32 times 4, and a stride below 2^31
  // times a height below 2^31.
  std::uint64_t stride = std::uint64_t{width} * 4;
  if (width > int_max || height > int_max || stride > int_max) return std::nullopt;
  return RgbaLayout{static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride),
                    stride * height};
}

}  // namespace veltrane
