/*
 * Accepts printable header text and converts decimal text to a number, one byte at a time and
 * without allocating.
 */
#include "bridge/header_value.h"

#include <algorithm>

namespace veltrane {

bool is_visible_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit value from wrapping: at most 4294967295 before a
    // step, it is at most 42949672959 after it.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace veltrane
