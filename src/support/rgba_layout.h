#pragma once

#include <cstdint>
#include <optional>

namespace veltrane {

// How the toolkit's pixel buffers hold `width` x `height` RGBA pixels, 4 bytes each: the sides,
// the row stride and the whole size in bytes, all computed without wrapping.
struct RgbaLayout {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::uint64_t bytes = 0;
};

// Absent when the width, the height or the row stride does not fit an int, the toolkit's limit.
// A side of 0 gives a layout of 0 bytes; whether that is a picture is the caller's to say.
std::optional<RgbaLayout> rgba_layout(std::uint32_t width, std::uint32_t height);

}  // namespace veltrane
