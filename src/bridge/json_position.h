#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace veltrane {

// A place in a JSON text as the reader counts it: lines from 1, columns from 1 within the line.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

// Where the value reached by the member names `path` ends (its last character) in the valid JSON
// text `text`. The walk stops at the last object it could enter: a member that is absent, or a
// value that is not an object, ends it there. Repeated names count by their last occurrence, as
// the reader keeps them.
TextPosition json_value_end(std::string_view text, std::span<const std::string> path);

// " at line {}, column {}", for appending to a reader's message.
std::string position_suffix(TextPosition position);

}  // namespace veltrane
