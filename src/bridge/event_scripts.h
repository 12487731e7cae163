#pragma once

#include <span>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "bridge/delivery_target.h"
#include "bridge/listener_registry.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// The script that records listener `id` of `event` in the page's listener store, with the
// target it wants and the callback that receives its events. `event` must be valid UTF-8.
std::string listen_script(std::string_view event, EventId id, const DeliveryTarget& target,
                          CallbackId handler);

// The value script of the envelope {"event", "payload"} of one emission. Fails when the payload
// cannot be serialised (text that is not UTF-8).
Result<std::string> event_envelope_script(std::string_view event, const Json& payload);

// The script that hands an emission (its envelope's value script) to the page's delivery function,
// when the page has one, for the listeners `ids` in their order.
std::string emit_script(std::string_view envelope_script, std::span<const EventId> ids);

}  // namespace veltrane
