#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrane {

// Insertion-ordered: every object the shell builds or passes on keeps its keys in writing order,
// which the page sees through Object.keys and JSON.stringify.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

}  // namespace veltrane
