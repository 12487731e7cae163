#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// The JSON reader: turns page-supplied JSON into typed values, failing with the reader's
// messages ("invalid type: string \"a\", expected u32", "missing field `label`", ...).
// Record types of the families specialise Decoder<T> next to their definition.
template <typename T>
struct Decoder;

// How a command's declaration describes a decoded type. Each specialisation sits next to its
// Decoder and holds either `kind`, the JSON kind a declaration's type text must start with, or,
// for a record with rules of its own, `text`: the whole type text, which declarations then never
// restate.
template <typename T>
struct TypeWords;

template <typename T>
Result<T> decode(const Json& value) {
  return Decoder<T>::decode(value);
}

// "string \"abc\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe_json(const Json& value);

Error invalid_type(const Json& found, std::string_view expected);
Error invalid_value(const Json& found, std::string_view expected);
Error missing_field(std::string_view field);
Error unknown_variant(std::string_view variant, std::span<const std::string_view> expected);
Error no_matching_variant(std::string_view enum_name);

// Reads member `key` of an object: absent or null gives nullopt.
template <typename T>
Result<std::optional<T>> decode_optional_field(const Json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<T>{};
  auto value = decode<T>(*it);
  if (!value) return value.take_error();
  return std::optional<T>{std::move(value).value()};
}

template <typename T>
Result<T> decode_field(const Json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) return missing_field(key);
  return decode<T>(*it);
}

template <>
struct Decoder<Json> {
  static Result<Json> decode(const Json& value) { return value; }
};
template <>
struct TypeWords<Json> {
  static constexpr std::string_view kind = "any";
};
template <>
struct Decoder<std::string> {
  static Result<std::string> decode(const Json& value);
};
template <>
struct Decoder<bool> {
  static Result<bool> decode(const Json& value);
};
template <>
struct Decoder<double> {
  static Result<double> decode(const Json& value);
};
template <>
struct Decoder<std::uint8_t> {
  static Result<std::uint8_t> decode(const Json& value);
};
template <>
struct Decoder<std::uint32_t> {
  static Result<std::uint32_t> decode(const Json& value);
};
template <>
struct Decoder<std::int32_t> {
  static Result<std::int32_t> decode(const Json& value);
};
template <>
struct Decoder<std::uint64_t> {
  static Result<std::uint64_t> decode(const Json& value);
};

template <>
struct TypeWords<std::string> {
  static constexpr std::string_view kind = "string";
};
template <>
struct TypeWords<bool> {
  static constexpr std::string_view kind = "boolean";
};
// Every number type the reader decodes.
template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct TypeWords<T> {
  static constexpr std::string_view kind = "number";
};

template <typename T>
struct Decoder<std::optional<T>> {
  static Result<std::optional<T>> decode(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto inner = Decoder<T>::decode(value);
    if (!inner) return inner.take_error();
    return std::optional<T>{std::move(inner).value()};
  }
};

template <typename T>
struct Decoder<std::vector<T>> {
  static Result<std::vector<T>> decode(const Json& value) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<T> items;
    items.reserve(value.size());
    for (const auto& element : value) {
      auto item = Decoder<T>::decode(element);
      if (!item) return item.take_error();
      items.push_back(std::move(item).value());
    }
    return items;
  }
};
template <typename T>
struct TypeWords<std::vector<T>> {
  static constexpr std::string_view kind = "array";
};

}  // namespace veltrane
