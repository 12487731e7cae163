/*
 * Keeps the page listeners and turns emissions into scripts for the web views that hear them. The
 * emitting methods differ only in the Audience they build; the shared delivery step checks the
 * name, builds the envelope, asks the registry who matches and posts the scripts. Registry calls
 * carry the bookkeeping for closed web views and replaced documents.
 */
#include "bridge/event_bus.h"

#include <utility>
#include <vector>

#include "bridge/document_message.h"
#include "bridge/event_name.h"
#include "bridge/event_scripts.h"

namespace veltrane {

Result<EventId> EventBus::listen(std::string_view webview, std::string_view event,
                                 const DeliveryTarget& target, CallbackId handler, DocumentId document) {
  auto checked = check_event_name(event);
  if (!checked) return checked.take_error();
  auto page = m_lookup(webview);
  if (!page) return fail(std::string(kListenerPageGoneText));
  // Taken before the script is built, because the page and the registry must know the listener by
  // the same id.
  const EventId id = next_event_id();
  page->evaluate_script(listen_script(event, id, target, handler));
  // Recorded only after the script was posted, so any emission that sees the listener is
  // evaluated after it in the page.
  m_registry.add(webview, event, id, target, document);
  return id;
}

void EventBus::unlisten(std::string_view event, EventId id) {
  m_registry.remove(event, id);
}

Result<void> EventBus::emit(std::string_view event, const Json& payload) {
  return deliver(event, payload, Audience::everyone());
}

Result<void> EventBus::emit_to(const DeliveryTarget& target, std::string_view event, const Json& payload) {
  return deliver(event, payload, Audience::to(target));
}

Result<void> EventBus::emit_for_window(std::string_view window, std::string_view event, const Json& payload) {
  return deliver(event, payload, Audience::window(std::string(window)));
}

Result<void> EventBus::emit_for_webview(std::string_view webview, std::string_view event,
                                        const Json& payload) {
  return deliver(event, payload, Audience::webview(std::string(webview)));
}

bool EventBus::has_window_listener(std::string_view window, std::string_view event) const {
  // Matching goes through `names` rather than `reaches`; with the latter, a single listener with
  // target Any would count for every window.
  const auto audience = Audience::window(std::string(window));
  return m_registry.has_listener(event,
                                 [&](const DeliveryTarget& listener) { return audience.names(listener); });
}

void EventBus::remove_webview(std::string_view webview) {
  m_registry.remove_webview(webview);
}

void EventBus::remove_window(std::span<const std::string> webviews) {
  m_registry.remove_webviews(webviews);
}

void EventBus::commit_document(std::string_view webview, DocumentId document, HistoryEntry entry,
                               std::span<const HistoryEntry> history) {
  m_registry.commit_document(webview, document, entry, history);
}

void EventBus::document_said(std::string_view webview, std::string_view message) {
  auto said = parse_document_message(message);
  if (!said) return;
  switch (said->kind) {
    case DocumentMessage::Kind::Started:
      m_registry.document_started(webview, said->token);
      return;
    case DocumentMessage::Kind::Restored:
      m_registry.document_restored(webview, said->token);
      return;
  }
}

Result<void> EventBus::deliver(std::string_view event, const Json& payload, const Audience& audience) {
  auto checked = check_event_name(event);
  if (!checked) return checked.take_error();
  // Built once and shared by all pages, since only the ids differ between them. It comes before
  // the lookup of listeners, so a payload that cannot be serialised fails the emission even when
  // nobody listens, and no page has received anything by then.
  VELTRANE_TRY(envelope, event_envelope_script(event, payload));
  auto found = m_registry.collect(event, audience);
  // Web views that went away in the meantime are skipped; their part goes when they are removed.
  for (const auto& [webview, ids] : found) {
    // `page` owns a share of the web view for the length of the call, so it cannot be destroyed
    // while the script is handed over.
    if (auto page = m_lookup(webview)) page->evaluate_script(emit_script(envelope, ids));
  }
  // Success means the scripts were handed over, not that a listener ran; an emission without
  // listeners succeeds too.
  return {};
}

}  // namespace veltrane
