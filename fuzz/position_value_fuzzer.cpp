#include "commands/menu/position_value.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

// The inner value's coordinates, from the pair or the {x, y} object.
std::pair<Json, Json> coordinates(const Json& inner) {
  if (inner.is_array()) return {inner.at(0), inner.at(1)};
  return {inner.at("x"), inner.at("y")};
}

}  // namespace

// A position is a one-key map naming its kind; the coordinates are the numbers the page sent.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<PositionValue>(
      data, size,
      [](const Json& json, const PositionValue& position) {
        check(json.is_object() && json.size() == 1, "a position is a one-key map");
        auto entry = json.begin();
        const auto& key = entry.key();
        auto [x, y] = coordinates(entry.value());
        if (const auto* physical = std::get_if<PositionValue::PhysicalPosition>(&position.value)) {
          check(key == "Physical", "physical positions come from \"Physical\"");
          check(x.is_number_integer() && y.is_number_integer(), "physical coordinates are integers");
          check(x.get<std::int64_t>() == physical->x && y.get<std::int64_t>() == physical->y,
                "physical coordinates are kept exactly");
        } else {
          const auto& logical = std::get<PositionValue::LogicalPosition>(position.value);
          check(key == "Logical", "logical positions come from \"Logical\"");
          check(x.get<double>() == logical.x && y.get<double>() == logical.y, "logical coordinates are kept");
        }
      },
      [](const Json&, const std::string&) {});
}
