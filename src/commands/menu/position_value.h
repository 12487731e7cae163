#pragma once

#include <cstdint>
#include <variant>

#include "support/decode.h"

namespace veltrane {

// Where a context menu opens: {"Physical": {x, y}} in device pixels or {"Logical": {x, y}} in
// device-independent pixels; the inner value may also be the pair [x, y].
struct PositionValue {
  struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
  };
  struct LogicalPosition {
    double x = 0;
    double y = 0;
    friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
  };
  std::variant<PhysicalPosition, LogicalPosition> value;
};

template <>
struct Decoder<PositionValue> {
  static Result<PositionValue> decode(const Json& value);
};
template <>
struct TypeWords<PositionValue> {
  static constexpr std::string_view text =
      "object {\"Physical\": {\"x\", \"y\"}} (integer device pixels) or {\"Logical\": "
      "{\"x\", \"y\"}} (reals), or either with [x, y]; relative to the window's client area";
};

// The top-left corner of a context menu at `position`, in logical pixels of a window whose scale
// factor is `scale` (at least 1): device pixels are divided by the scale; logical coordinates lose
// their fraction and saturate at the bounds of a 32-bit integer, NaN as 0, as in the window family.
struct PopupAnchor {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PopupAnchor&, const PopupAnchor&) = default;
};
PopupAnchor popup_anchor(const PositionValue& position, int scale);

}  // namespace veltrane
