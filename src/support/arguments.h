#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/decode.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// What a call carries: a JSON value, or raw bytes when the page sent a binary body.
using CallBody = std::variant<Json, Bytes>;

// Page-facing argument failure: "invalid args `{key}` for command `{command}`: {message}".
Error invalid_args(std::string_view key, std::string_view command, std::string_view message);

// The named arguments of one call. Every failure comes back already wrapped in the
// invalid-args text, so families hand it to the page unchanged.
class Arguments {
 public:
  Arguments(std::string command, CallBody body) : m_command(std::move(command)), m_body(std::move(body)) {}

  const std::string& command() const { return m_command; }
  const CallBody& body() const { return m_body; }
  bool is_bytes() const { return std::holds_alternative<Bytes>(m_body); }

  template <typename T>
  Result<T> required(std::string_view key) const {
    auto raw = lookup(key, Presence::Required);
    if (!raw) return raw.take_error();
    return wrap(key, decode<T>(**raw));
  }

  // Absent and null both mean "not given".
  template <typename T>
  Result<std::optional<T>> optional(std::string_view key) const {
    auto raw = lookup(key, Presence::Optional);
    if (!raw) return raw.take_error();
    if (*raw == nullptr || (*raw)->is_null()) return std::optional<T>{};
    auto value = wrap(key, decode<T>(**raw));
    if (!value) return value.take_error();
    return std::optional<T>{std::move(value).value()};
  }

 private:
  enum class Presence { Required, Optional };
  // The member under `key`; nullptr for an optional key that is absent.
  Result<const Json*> lookup(std::string_view key, Presence presence) const;

  template <typename T>
  Result<T> wrap(std::string_view key, Result<T> value) const {
    if (value) return value;
    return invalid_args(key, m_command, value.error().message);
  }

  std::string m_command;
  CallBody m_body;
};

}  // namespace veltrane
