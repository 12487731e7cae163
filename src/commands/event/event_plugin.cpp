#include "commands/event/event_plugin.h"

#include "bridge/event_name.h"
#include "bridge/invocation.h"
#include "event_family_scripts_js.h"
#include "event_scripts_js.h"
#include "shell/main_thread.h"

namespace veltrane {

namespace {

Error runtime_error(const Error& error) {
  return fail("runtime error: " + error.message);
}

Result<Json> listen(EventBus& events, const Invocation& call) {
  VELTRANE_TRY(event, call.args().required<EventName>("event"));
  VELTRANE_TRY(target, call.args().required<DeliveryTarget>("target"));
  VELTRANE_TRY(handler, call.args().required<CallbackId>("handler"));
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

// An emission runs where the call arrives, sparing it the trip to the pool and back, and answers
// behind the delivery scripts it handed to the main loop: at once when they ran at once, else from
// the loop's queue after them. Either way the page hears the event before the answer.
AtOnceAnsweringLater answered_after_deliveries(std::shared_ptr<EventBus> events,
                                               Result<Json> (*command)(EventBus&, const Invocation&)) {
  return {[events = std::move(events), command](const Invocation& call, Resolver resolver) {
    main_thread::run_in_order([result = Result<Reply>(command(*events, call)),
                               resolver = share(std::move(resolver))] { answer(*resolver, result); });
  }};
}

// Listening and unlistening are pool tasks, so a page with many listeners never holds up the main loop.
Handler on(std::shared_ptr<EventBus> events, Result<Json> (*command)(EventBus&, const Invocation&)) {
  return [events = std::move(events), command](const Invocation& call) { return command(*events, call); };
}

constexpr auto kEvent = required_argument(
    "event", "string: an event name (letters, digits, `-`, `/`, `:`, `_`)", R"("explorer-ping")");
constexpr std::string_view kTargetType =
    "object: a delivery target {\"kind\": \"Any\", \"AnyLabel\", \"App\", \"Window\", \"Webview\" or "
    "\"WebviewWindow\", \"label\": string, for the kinds that name one}";

}  // namespace

std::string_view EventPlugin::name() const {
  return "event";
}

std::string EventPlugin::page_script() const {
  std::string script(js::event_plugin_js);
  script += js::event_document_js;
  return script;
}

std::vector<std::string> EventPlugin::error_texts() const {
  return {invalid_args("event", "{}", kInvalidEventNameMessage).message,
          runtime_error(fail(std::string(kListenerPageGoneText))).message, runtime_error(fail("{}")).message};
}

EventPlugin::EventPlugin(std::shared_ptr<EventBus> events)
    : m_commands{
          {"listen",
           {kEvent, required_argument("target", kTargetType, R"({"kind": "Any"})"),
            required_argument("handler", "number: a callback id", R"("$callback")")},
           "number: the new event id",
           AsTask{on(events, listen)}},
          {"emit",
           {kEvent, optional_argument("payload", "any JSON value", "null", R"({"from": "commands"})")},
           "null",
           answered_after_deliveries(events, emit)},
          {"emit_to",
           {required_argument("target", kTargetType, R"({"kind": "Window", "label": "main"})"), kEvent,
            optional_argument("payload", "any JSON value", "null", R"({"to": "main"})")},
           "null",
           answered_after_deliveries(events, emit_to)},
          {"unlisten",
           {kEvent, required_argument("eventId", "number: an event id", R"("$listener")")},
           "null",
           AsTask{on(events, unlisten)}},
      } {}

}  // namespace veltrane
