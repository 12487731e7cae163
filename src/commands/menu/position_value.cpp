/*
 * Turns a page's JSON position into a PositionValue, and that into the whole-number corner where a
 * popup opens. The decoder picks the variant from the object's single key and hands the inner
 * value to one shared template, instantiated with the coordinate type of that variant. The variant
 * remembers the unit, so the scale is applied later, in popup_anchor, and to device pixels alone.
 */
#include "commands/menu/position_value.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "commands/window/pixel_conversion.h"

namespace veltrane {
namespace {

template <typename Position, typename Coordinate>
Result<Position> decode_position(const Json& value, std::string_view struct_name) {
  if (value.is_array()) {
    if (value.size() != 2)
      return fail(
          fmt::format("invalid length {}, expected struct {} with 2 elements", value.size(), struct_name));
    VELTRANE_TRY(x, decode<Coordinate>(value[0]));
    VELTRANE_TRY(y, decode<Coordinate>(value[1]));
    return Position{x, y};
  }
  if (!value.is_object()) return invalid_type(value, fmt::format("struct {}", struct_name));
  VELTRANE_TRY(x, decode_field<Coordinate>(value, "x"));
  VELTRANE_TRY(y, decode_field<Coordinate>(value, "y"));
  return Position{x, y};
}

}  // namespace

Result<PositionValue> Decoder<PositionValue>::decode(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "map with a single key");
  if (value.size() != 1) return invalid_value(value, "map with a single key");
  auto entry = value.begin();
  if (entry.key() == "Physical") {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    VELTRANE_TRY(position, (decode_position<PositionValue::PhysicalPosition, std::int32_t>(
                               entry.value(), "PhysicalPosition")));
    return PositionValue{position};
  }
  if (entry.key() == "Logical") {
    VELTRANE_TRY(position,
                 (decode_position<PositionValue::LogicalPosition, double>(entry.value(), "LogicalPosition")));
    return PositionValue{position};
  }
  static constexpr std::array<std::string_view, 2> variants = {"Physical", "Logical"};
  return unknown_variant(entry.key(), variants);
}

PopupAnchor popup_anchor(const PositionValue& position, int scale) {
  // Integer division drops the fraction towards zero: at scale 2, x = 101 gives 50 and x = -3
  // gives -1. A scale of 0 must not get here.
  if (const auto* physical = std::get_if<PositionValue::PhysicalPosition>(&position.value))
    return {physical->x / scale, physical->y / scale};
  const auto& logical = std::get<PositionValue::LogicalPosition>(position.value);
  return {saturating_i32(logical.x), saturating_i32(logical.y)};
}

}  // namespace veltrane
