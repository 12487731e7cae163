#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltrane {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

}  // namespace veltrane
