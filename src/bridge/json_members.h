#pragma once

#include <span>
#include <string_view>

#include "support/json.h"

namespace veltrane {

// The members of the top-level object of `text` whose names are in `names`, each built as the
// reader builds it (a name given twice keeps its first place and its last value); the rest of the
// text is skipped, not built. An empty object when the text is no object. `text` must be one that
// surely_valid_json vouched for.
Json json_members(std::string_view text, std::span<const std::string_view> names);

}  // namespace veltrane
