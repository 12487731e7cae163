#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// Percent-decodes `text`; byte sequences that are not UTF-8 become U+FFFD, never an error.
std::string percent_decode_lossy(std::string_view text);

// Replaces invalid UTF-8 in `bytes` with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace veltrane
