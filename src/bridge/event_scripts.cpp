#include "bridge/event_scripts.h"

#include <fmt/format.h>

#include "bridge/value_script.h"
#include "event_scripts_js.h"

namespace veltrane {

// Every value enters the scripts as a JSON literal in the argument list of a fixed function.

std::string listen_script(std::string_view event, EventId id, const DeliveryTarget& target,
                          CallbackId handler) {
  const Json listener = {{"target", target.to_json()}, {"handlerId", handler}};
  return fmt::format("{}({},{},{});", js::event_listen_js, Json(event).dump(), id, listener.dump());
}

Result<std::string> event_envelope_script(std::string_view event, const Json& payload) {
  std::string text;
  try {
    text = Json{{"event", event}, {"payload", payload}}.dump();
  } catch (const Json::type_error& error) {
    return fail(error.what());
  }
  return value_script(text);
}

std::string emit_script(std::string_view envelope_script, std::span<const EventId> ids) {
  return fmt::format("{}({},{});", js::event_emit_js, envelope_script,
                     Json(std::vector<EventId>(ids.begin(), ids.end())).dump());
}

}  // namespace veltrane
