#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane {

// Header values the bridge accepts as text: every byte is a tab or lies in 0x20..0x7E.
bool is_visible_text(std::string_view value);

// A decimal unsigned 32-bit number with at most one leading "+"; anything else (empty, a lone
// sign, "-", other characters, a value above 4294967295) gives nullopt.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace veltrane
