#include <cmath>
#include <limits>

#include "commands/menu/position_value.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

// What a logical coordinate must become, worked out in long double, where 2^31 is exact.
std::int32_t expected_logical(double value) {
  if (std::isnan(value)) return 0;
  long double whole = std::trunc(static_cast<long double>(value));
  if (whole <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (whole >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(whole);
}

}  // namespace

// A popup's position, decoded as the page sent it, becomes a point in logical pixels for every
// scale a window can have: device pixels divided, logical ones truncated and saturated.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<PositionValue>(
      data, size,
      [](const Json&, const PositionValue& position) {
        for (int scale : {1, 2, 3, 1000}) {
          PopupAnchor anchor = popup_anchor(position, scale);
          if (const auto* physical = std::get_if<PositionValue::PhysicalPosition>(&position.value)) {
            check(anchor.x == physical->x / scale && anchor.y == physical->y / scale,
                  "device pixels are divided by the scale");
          } else {
            const auto& logical = std::get<PositionValue::LogicalPosition>(position.value);
            check(anchor.x == expected_logical(logical.x) && anchor.y == expected_logical(logical.y),
                  "logical pixels are truncated and saturated");
          }
        }
      },
      [](const Json&, const std::string&) {});
}
