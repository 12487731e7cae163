#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/asset_set.h"
#include "support/json.h"

namespace veltrane {

// The response to one request on the shell's own page scheme.
struct SchemeAnswer {
  std::uint16_t status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

// Answers a request for `request_path` from `assets`: the path names an asset key, with the
// fallbacks key.html, key/index.html and index.html. A key found nowhere is a 500 answer whose
// body is "asset not found: " and the key. `window_origin` is the requesting window's origin.
SchemeAnswer answer_shell_scheme(std::string_view request_path, const AssetSet& assets,
                                 std::string_view window_origin);

}  // namespace veltrane
