#include "bridge/event_scripts.h"

#include <fmt/format.h>

#include "event_scripts_js.h"

namespace veltrane {

// Every value enters the scripts as a JSON literal in the argument list of a fixed function.

std::string listen_script(std::string_view event, EventId id, const DeliveryTarget& target,
                          CallbackId handler) {
  const Json listener = {{"target", target.to_json()}, {"handlerId", handler}};
  return fmt::format("{}({},{},{});", js::event_listen_js, Json(event).dump(), id, listener.dump());
}

Result<std::string> event_envelope_json(std::string_view event, const Json& payload) {
  try {
    return Json{{"event", event}, {"payload", payload}}.dump();
  } catch (const Json::type_error& error) {
    return fail(error.what());
  }
}

std::string emit_script(std::string_view envelope_json, std::span<const EventId> ids) {
  return fmt::format("{}({},{});", js::event_emit_js, envelope_json,
                     Json(std::vector<EventId>(ids.begin(), ids.end())).dump());
}

}  // namespace veltrane
