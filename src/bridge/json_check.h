#pragma once

#include <string_view>

namespace veltrane {

// Whether the JSON reader surely reads `text` as one value without failing, and its nesting stays
// within kMaxJsonDepth: decided in one pass that builds nothing. False is no verdict: a valid text
// it does not vouch for (a byte-order mark, a number near the float range's end) is left to the
// reader, which then names what is wrong, if anything.
bool surely_valid_json(std::string_view text);

}  // namespace veltrane
