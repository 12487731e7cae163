#pragma once

#include <string_view>

namespace veltrane {

// The character rule shared by window/web-view labels and event names: every character is
// alphabetic or numeric in the Unicode sense, or one of - / : _. The empty text passes.
bool is_label_text(std::string_view text);

inline constexpr std::string_view kInvalidLabelMessage =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

}  // namespace veltrane
