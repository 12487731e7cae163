#include "bridge/event_plugin.h"

#include <functional>

#include "bridge/event_name.h"
#include "bridge/invocation.h"
#include "event_scripts_js.h"
#include "shell/task_pool.h"

namespace veltrane {

namespace {

// What one command needs on the worker: its arguments, the calling web view's label and the
// event bus. Answers the page's promise through the resolver.
struct EventTask {
  Arguments args;
  std::string webview;
  // The calling document, taken on the main thread when the call arrived.
  DocumentId document;
  std::shared_ptr<EventBus> events;
};

using Command = Result<Json> (*)(const EventTask& task);

Error runtime_error(const Error& error) {
  return fail("runtime error: " + error.message);
}

Result<Json> listen(const EventTask& task) {
  VELTRANE_TRY(event, task.args.required<EventName>("event"));
  VELTRANE_TRY(target, task.args.required<DeliveryTarget>("target"));
  VELTRANE_TRY(handler, task.args.required<CallbackId>("handler"));
  auto id = task.events->listen(task.webview, event.text(), target, handler, task.document);
  if (!id) return runtime_error(id.error());
  return Json(*id);
}

Result<Json> unlisten(const EventTask& task) {
  VELTRANE_TRY(event, task.args.required<EventName>("event"));
  VELTRANE_TRY(id, task.args.required<EventId>("eventId"));
  task.events->unlisten(event.text(), id);
  return Json(nullptr);
}

Result<Json> emit(const EventTask& task) {
  VELTRANE_TRY(event, task.args.required<EventName>("event"));
  VELTRANE_TRY(payload, task.args.optional<Json>("payload"));
  if (auto emitted = task.events->emit(event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

Result<Json> emit_to(const EventTask& task) {
  VELTRANE_TRY(target, task.args.required<DeliveryTarget>("target"));
  VELTRANE_TRY(event, task.args.required<EventName>("event"));
  VELTRANE_TRY(payload, task.args.optional<Json>("payload"));
  if (auto emitted = task.events->emit_to(target, event.text(), payload.value_or(nullptr)); !emitted)
    return runtime_error(emitted.error());
  return Json(nullptr);
}

Command find_command(std::string_view name) {
  if (name == "listen") return listen;
  if (name == "unlisten") return unlisten;
  if (name == "emit") return emit;
  if (name == "emit_to") return emit_to;
  return nullptr;
}

}  // namespace

std::string_view EventPlugin::name() const {
  return "event";
}

std::string EventPlugin::page_script() const {
  return std::string(js::event_plugin_js);
}

bool EventPlugin::handle(Invocation& invocation) {
  Command command = find_command(invocation.command());
  if (!command) return false;
  // The pool takes copyable work only; the resolver rides along in a shared holder.
  auto resolver = std::make_shared<Resolver>(invocation.take_resolver());
  EventTask task{invocation.args(), invocation.webview()->label(), invocation.webview()->document(),
                 m_events};
  task_pool::spawn([command, task = std::move(task), resolver] { resolver->settle(command(task)); });
  return true;
}

}  // namespace veltrane
