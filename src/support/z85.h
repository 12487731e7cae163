#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/json.h"

namespace veltrane {

// Z85 (ZeroMQ base-85). Input length must be a multiple of 4; otherwise nullopt.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);
// Text length must be a multiple of 5 and use only the Z85 alphabet; otherwise nullopt.
std::optional<Bytes> z85_decode(std::string_view text);

}  // namespace veltrane
