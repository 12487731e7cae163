#pragma once

#include <string>
#include <string_view>

#include "support/decode.h"
#include "support/result.h"

namespace veltrane {

inline constexpr std::string_view kInvalidEventNameMessage =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Letters and digits (Unicode), `-`, `/`, `:` and `_`; the empty name is valid.
Result<void> check_event_name(std::string_view name);

// An event name that passed the character rule.
class EventName {
 public:
  static Result<EventName> parse(std::string text);

  const std::string& text() const { return m_text; }

 private:
  explicit EventName(std::string text) : m_text(std::move(text)) {}
  std::string m_text;
};

template <>
struct Decoder<EventName> {
  static Result<EventName> decode(const Json& value);
};
template <>
struct TypeWords<EventName> {
  static constexpr std::string_view text = "string: an event name (letters, digits, `-`, `/`, `:`, `_`)";
};

}  // namespace veltrane
