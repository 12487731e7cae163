/*
 * Offers the event bus to pages as commands. Each command function decodes its arguments by name,
 * calls the bus and answers with JSON, null where there is nothing to tell. The constructor binds
 * these functions to one shared bus.
 */
#include "bridge/event_plugin.h"

#include "bridge/event_name.h"
#include "bridge/invocation.h"
#include "event_scripts_js.h"

namespace veltrane {

namespace {

// Sets failures of the bus apart from argument errors, which are answered without this prefix.
Error runtime_error(const Error& error) {
  return fail("runtime error: " + error.message);
}

Result<Json> listen(EventBus& events, const Invocation& call) {
  VELTRANE_TRY(event, call.args().required<EventName>("event"));
  VELTRANE_TRY(target, call.args().required<DeliveryTarget>("target"));
  VELTRANE_TRY(handler, call.args().required<CallbackId>("handler"));
  // The label and the document come from the call, not from its arguments, so a page registers
  // listeners only for itself.
  auto id = events.listen(call.webview_label(), event.text(), target, handler, call.document());
  if (!id) return runtime_error(id.error());
  return Json(*id);
}

Result<Json> unlisten(EventBus& events, const Invocation& call) {
  VELTRANE_TRY(event, call.args().required<EventName>("event"));
  VELTRANE_TRY(id, call.args().required<EventId>("eventId"));
  events.unlisten(event.text(), id);
  return Json(nullptr);
}

Result<Json> emit(EventBus& events, const Invocation& call) {
  VELTRANE_TRY(event, call.args().required<EventName>("event"));
  VELTRANE_TRY(payload, call.args().optional<Json>("payload"));
  // A missing payload is emitted as null, so the envelope has its "payload" member either way.
  if (auto emitted = events.emit(event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

Result<Json> emit_to(EventBus& events, const Invocation& call) {
  VELTRANE_TRY(target, call.args().required<DeliveryTarget>("target"));
  VELTRANE_TRY(event, call.args().required<EventName>("event"));
  VELTRANE_TRY(payload, call.args().optional<Json>("payload"));
  if (auto emitted = events.emit_to(target, event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

// Every command is a pool task, so a page with many listeners never holds up the main loop.
Handler on(std::shared_ptr<EventBus> events, Result<Json> (*command)(EventBus&, const Invocation&)) {
  // The handler owns a share of the bus, so a task still waiting in the pool can use it even after
  // the plugin is gone.
  return [events = std::move(events), command](const Invocation& call) { return command(*events, call); };
}

}  // namespace

std::string_view EventPlugin::name() const {
  return "event";
}

std::string EventPlugin::page_script() const {
  return std::string(js::event_plugin_js);
}

EventPlugin::EventPlugin(std::shared_ptr<EventBus> events)
    : m_commands{
          {"listen", AsTask{on(events, listen)}},
          {"unlisten", AsTask{on(events, unlisten)}},
          {"emit", AsTask{on(events, emit)}},
          {"emit_to", AsTask{on(events, emit_to)}},
      } {}

}  // namespace veltrane
