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

}  // namespace veltrane
