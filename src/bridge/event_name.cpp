/*
 * Applies the label character rule to event names; parsing and decoding both go through the one
 * check.
 */
#include "bridge/event_name.h"

#include "support/label.h"

namespace veltrane {

Result<void> check_event_name(std::string_view name) {
  if (!is_label_text(name)) return fail(std::string(kInvalidEventNameMessage));
  return {};
}

Result<EventName> EventName::parse(std::string text) {
  auto checked = check_event_name(text);
  if (!checked) return checked.take_error();
  return EventName(std::move(text));
}

Result<EventName> Decoder<EventName>::decode(const Json& value) {
  auto text = veltrane::decode<std::string>(value);
  // A value that is not a string fails here, before the character rule is tried.
  if (!text) return text.take_error();
  return EventName::parse(std::move(text).value());
}

}  // namespace veltrane
