#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "bridge/delivery_target.h"
#include "bridge/listener_registry.h"
#include "support/json.h"
#include "support/result.h"
#include "support/script_target.h"

namespace veltrane {

// "listen" from a web view that is going away.
inline constexpr std::string_view kListenerPageGoneText = "failed to acquire webview reference";

// Page listeners and the emissions that reach them. Every method is safe from any thread: the
// registry lock is never held while scripts are built or handed to a page.
class EventBus {
 public:
  // The live web view with a label, or nullptr once it is gone. Called from any thread.
  using WebviewLookup = std::function<std::shared_ptr<ScriptTarget>(std::string_view label)>;

  explicit EventBus(WebviewLookup lookup) : m_lookup(std::move(lookup)) {}

  // Registers a listener of `event` in the web view `webview`, asked for by its document
  // `document`, and answers its new id. Nothing is recorded when the web view is gone, the name
  // breaks the event-name rule or that document was replaced in the meantime.
  Result<EventId> listen(std::string_view webview, std::string_view event, const DeliveryTarget& target,
                         CallbackId handler, DocumentId document = 0);
  // Forgets listener `id` of `event` in every web view; unknown ids are ignored.
  void unlisten(std::string_view event, EventId id);

  // Each emission fails, delivering nothing, when the name breaks the rule or the payload cannot be
  // serialised.
  Result<void> emit(std::string_view event, const Json& payload = nullptr);
  Result<void> emit_to(const DeliveryTarget& target, std::string_view event, const Json& payload = nullptr);
  Result<void> emit_for_window(std::string_view window, std::string_view event,
                               const Json& payload = nullptr);
  Result<void> emit_for_webview(std::string_view webview, std::string_view event,
                                const Json& payload = nullptr);

  // Whether a page listens for `event` with a target naming the window (Window or WebviewWindow
  // with its label); listeners with target Any do not count.
  bool has_window_listener(std::string_view window, std::string_view event) const;

  // Drops the listeners of a closed web view, or of all web views of a destroyed window.
  void remove_webview(std::string_view webview);
  void remove_window(std::span<const std::string> webviews);
  // The web view committed its document `document` at history entry `entry` of `history`; the
  // listeners of the one before stop hearing, and are kept while it may come back.
  void commit_document(std::string_view webview, DocumentId document, HistoryEntry entry = 0,
                       std::span<const HistoryEntry> history = {});
  // What the document shown in the web view said about itself (a document message).
  void document_said(std::string_view webview, std::string_view message);

 private:
  Result<void> deliver(std::string_view event, const Json& payload, const Audience& audience);

  WebviewLookup m_lookup;
  ListenerRegistry m_registry;
};

}  // namespace veltrane
