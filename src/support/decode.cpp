/*
 * Turns JSON values into C++ scalars and words the errors for those that do not fit. Each decoder
 * checks the JSON kind before calling get(), so a mismatch becomes an Error rather than an
 * exception or a silent conversion. The integer decoders share one template that separates a wrong
 * kind from a number out of range.
 */
#include "support/decode.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace veltrane {

std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", value.get<double>());
    case Json::value_t::string:
      // dump() supplies the quotes and escapes, so the text a"b is shown as "a\"b".
      return fmt::format("string {}", value.dump());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Error invalid_type(const Json& found, std::string_view expected) {
  return fail(fmt::format("invalid type: {}, expected {}", describe_json(found), expected));
}

Error invalid_value(const Json& found, std::string_view expected) {
  return fail(fmt::format("invalid value: {}, expected {}", describe_json(found), expected));
}

Error missing_field(std::string_view field) { return fail(fmt::format("missing field `{}`", field)); }

Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
  std::string list;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Two names read "`a` or `b`"; three read "one of `a`, `b`, `c`", with commas throughout.
    if (i) list += i + 1 == expected.size() && expected.size() == 2 ? " or " : ", ";
    list += fmt::format("`{}`", expected[i]);
  }
  return fail(fmt::format("unknown variant `{}`, expected {}{}", variant,
                          expected.size() > 2 ? "one of " : "", list));
}

Error no_matching_variant(std::string_view enum_name) {
  return fail(fmt::format("data did not match any variant of untagged enum {}", enum_name));
}

Result<std::string> Decoder<std::string>::decode(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<bool> Decoder<bool>::decode(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

Result<double> Decoder<double>::decode(const Json& value) {
  // Integers pass as well; those beyond 2^53 may be rounded.
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

namespace {

// Integers only: a float with no fractional part is still a float to the reader.
template <typename T>
Result<T> decode_integer(const Json& value, std::string_view name) {
  // Must come first, because is_number_integer() is also true for unsigned values, and one above
  // the int64 maximum would be misread there. For u8, 300 exceeds 255 and gives "invalid value:
  // integer `300`, expected u8".
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return invalid_value(value, name);
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    // The v > 0 test keeps negatives out of the unsigned comparison, where -5 would wrap to a huge
    // number and be refused even for i32. For unsigned targets the minimum is 0, so the first test
    // already rejects negatives.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return invalid_value(value, name);
    return static_cast<T>(v);
  }
  return invalid_type(value, name);
}

}  // namespace

Result<std::uint8_t> Decoder<std::uint8_t>::decode(const Json& value) {
  return decode_integer<std::uint8_t>(value, "u8");
}
Result<std::uint32_t> Decoder<std::uint32_t>::decode(const Json& value) {
  return decode_integer<std::uint32_t>(value, "u32");
}
Result<std::int32_t> Decoder<std::int32_t>::decode(const Json& value) {
  return decode_integer<std::int32_t>(value, "i32");
}
Result<std::uint64_t> Decoder<std::uint64_t>::decode(const Json& value) {
  return decode_integer<std::uint64_t>(value, "u64");
}

}  // namespace veltrane
