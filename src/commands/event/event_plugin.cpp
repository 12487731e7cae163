#include "commands/event/event_plugin.h"

#include "bridge/declared_command.h"
#include "bridge/event_name.h"
#include "event_family_scripts_js.h"
#include "event_scripts_js.h"
#include "shell/main_thread.h"

namespace veltrane {

namespace {

Error runtime_error(const Error& error) {
  return fail("runtime error: " + error.message);
}

Result<Json> listen(EventBus& events, const Invocation& call, EventName event, DeliveryTarget target,
                    CallbackId handler) {
  auto id = events.listen(call.webview_label(), event.text(), target, handler, call.document());
  if (!id) return runtime_error(id.error());
  return Json(*id);
}

Result<Json> unlisten(EventBus& events, const Invocation&, EventName event, EventId id) {
  events.unlisten(event.text(), id);
  return Json(nullptr);
}

Result<Json> emit(EventBus& events, const Invocation&, EventName event, std::optional<Json> payload) {
  if (auto emitted = events.emit(event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

Result<Json> emit_to(EventBus& events, const Invocation&, DeliveryTarget target, EventName event,
                     std::optional<Json> payload) {
  if (auto emitted = events.emit_to(target, event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

// An emission runs where the call arrives, sparing it the trip to the pool and back, and answers
// behind the delivery scripts it handed to the main loop: at once when they ran at once, else from
// the loop's queue after them. Either way the page hears the event before the answer, and an
// argument that fails is answered in the same order: `command(EventBus&, const Invocation&, values...)`.
auto answered_after_deliveries(std::shared_ptr<EventBus> events) {
  return [events = std::move(events)](auto command) -> HowItRuns {
    return AtOnceAnsweringLater{[events, command](const Invocation& call, Resolver resolver) {
      main_thread::run_in_order([result = Result<Reply>(command.run(call, *events, call)),
                                 resolver = share(std::move(resolver))] { answer(*resolver, result); });
    }};
  };
}

// Listening and unlistening are pool tasks, so a page with many listeners never holds up the main
// loop: `command(EventBus&, const Invocation&, values...)`.
auto on_pool(std::shared_ptr<EventBus> events) {
  return [events = std::move(events)](auto command) -> HowItRuns {
    return AsTask{[events, command](const Invocation& call) -> Result<Reply> {
      return command.run(call, *events, call);
    }};
  };
}

constexpr auto kEvent = required_argument<EventName>("event", R"("explorer-ping")");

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
          command(
              "listen",
              arguments(kEvent, required_argument<DeliveryTarget>("target", R"({"kind": "Any"})"),
                        required_argument<CallbackId>("handler", "number: a callback id", R"("$callback")")),
              "number: the new event id", on_pool(events), listen),
          command("emit",
                  arguments(kEvent, optional_argument<Json>("payload", "any JSON value", "null",
                                                            R"({"from": "commands"})")),
                  "null", answered_after_deliveries(events), emit),
          command(
              "emit_to",
              arguments(required_argument<DeliveryTarget>("target", R"({"kind": "Window", "label": "main"})"),
                        kEvent,
                        optional_argument<Json>("payload", "any JSON value", "null", R"({"to": "main"})")),
              "null", answered_after_deliveries(events), emit_to),
          command("unlisten",
                  arguments(kEvent,
                            required_argument<EventId>("eventId", "number: an event id", R"("$listener")")),
                  "null", on_pool(events), unlisten),
      } {}

}  // namespace veltrane
