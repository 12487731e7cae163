#include "bridge/listener_registry.h"

#include <algorithm>
#include <atomic>

namespace veltrane {

EventId next_event_id() {
  static std::atomic<EventId> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

ListenerRegistry::Listeners::iterator ListenerRegistry::position_of(Listeners& listeners, EventId id) {
  return std::lower_bound(listeners.begin(), listeners.end(), id,
                          [](const Listener& listener, EventId wanted) { return listener.id < wanted; });
}

bool ListenerRegistry::add(std::string_view webview, std::string_view event, EventId id,
                           DeliveryTarget target, DocumentId document) {
  std::lock_guard lock(m_mutex);
  auto webview_it = m_webviews.find(webview);
  if (webview_it != m_webviews.end() && document < webview_it->second.shown_id) return false;
  if (webview_it == m_webviews.end())
    webview_it = m_webviews.emplace(std::string(webview), WebviewPart{}).first;
  auto& events = webview_it->second.shown.events;
  auto event_it = events.find(event);
  if (event_it == events.end()) event_it = events.emplace(std::string(event), Listeners{}).first;
  auto& listeners = event_it->second;
  auto at = position_of(listeners, id);
  if (at != listeners.end() && at->id == id)
    at->target = std::move(target);
  else
    listeners.insert(at, Listener{id, std::move(target)});
  return true;
}

void ListenerRegistry::commit_document(std::string_view webview, DocumentId document, HistoryEntry entry,
                                       std::span<const HistoryEntry> history) {
  std::lock_guard lock(m_mutex);
  auto webview_it = m_webviews.find(webview);
  if (webview_it == m_webviews.end())
    webview_it = m_webviews.emplace(std::string(webview), WebviewPart{}).first;
  auto& part = webview_it->second;
  // The engine keeps one page per history entry, so the document leaving its entry is the only one
  // there that may still come back: one kept there before was replaced when this one loaded, even
  // if this one never named itself.
  std::erase_if(part.left, [&](const Document& left) { return left.entry == part.shown.entry; });
  // Every document left takes a place in the engine's cache, even one that cannot come back to
  // anything here (no listeners, or never named).
  part.left.push_back(std::move(part.shown));
  part.shown = Document{{}, entry, {}};
  part.shown_id = document;
  std::erase_if(part.left, [&](const Document& left) {
    return std::find(history.begin(), history.end(), left.entry) == history.end();
  });
  // The one at the entry now shown is about to come back or to be replaced, so it takes no place of
  // the others'.
  auto others = static_cast<std::size_t>(std::count_if(
      part.left.begin(), part.left.end(), [&](const Document& left) { return left.entry != entry; }));
  for (auto it = part.left.begin(); others > kCachedDocuments && it != part.left.end();) {
    if (it->entry == entry) {
      ++it;
      continue;
    }
    it = part.left.erase(it);
    --others;
  }
}

void ListenerRegistry::document_started(std::string_view webview, std::string_view token) {
  std::lock_guard lock(m_mutex);
  auto webview_it = m_webviews.find(webview);
  if (webview_it == m_webviews.end())
    webview_it = m_webviews.emplace(std::string(webview), WebviewPart{}).first;
  auto& part = webview_it->second;
  if (!part.shown.token.empty() || token.empty()) return;
  part.shown.token = std::string(token);
  std::erase_if(part.left, [&](const Document& left) { return left.entry == part.shown.entry; });
}

void ListenerRegistry::document_restored(std::string_view webview, std::string_view token) {
  std::lock_guard lock(m_mutex);
  auto webview_it = m_webviews.find(webview);
  if (webview_it == m_webviews.end() || token.empty()) return;
  auto& part = webview_it->second;
  if (!part.shown.token.empty()) return;
  part.shown.token = std::string(token);
  auto left = std::find_if(part.left.begin(), part.left.end(),
                           [&](const Document& document) { return document.token == token; });
  if (left == part.left.end()) return;
  // What the document registered since it came back joins what it had, in id order.
  for (auto& [event, listeners] : left->events) {
    auto& shown = part.shown.events[event];
    for (auto& listener : listeners) {
      auto at = position_of(shown, listener.id);
      if (at == shown.end() || at->id != listener.id) shown.insert(at, std::move(listener));
    }
  }
  part.left.erase(left);
}

void ListenerRegistry::remove_from(Events& events, std::string_view event, EventId id) {
  auto event_it = events.find(event);
  if (event_it == events.end()) return;
  auto& listeners = event_it->second;
  if (auto at = position_of(listeners, id); at != listeners.end() && at->id == id) listeners.erase(at);
  if (listeners.empty()) events.erase(event_it);
}

void ListenerRegistry::remove(std::string_view event, EventId id) {
  std::lock_guard lock(m_mutex);
  for (auto& [webview, part] : m_webviews) {
    remove_from(part.shown.events, event, id);
    for (auto& left : part.left) remove_from(left.events, event, id);
  }
}

void ListenerRegistry::remove_webview(std::string_view webview) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_webviews.find(webview); it != m_webviews.end()) m_webviews.erase(it);
}

void ListenerRegistry::remove_webviews(std::span<const std::string> webviews) {
  std::lock_guard lock(m_mutex);
  for (const auto& webview : webviews) {
    if (auto it = m_webviews.find(webview); it != m_webviews.end()) m_webviews.erase(it);
  }
}

std::vector<WebviewListeners> ListenerRegistry::collect(std::string_view event,
                                                        const Audience& audience) const {
  std::vector<WebviewListeners> found;
  // An emission to everyone takes every listener: with thousands of them, a test of each would be
  // a good part of the emission's native cost.
  const bool everyone = audience.reaches_everyone();
  std::lock_guard lock(m_mutex);
  for (const auto& [webview, part] : m_webviews) {
    const auto& events = part.shown.events;
    auto event_it = events.find(event);
    if (event_it == events.end()) continue;
    std::vector<EventId> ids;
    ids.reserve(event_it->second.size());
    for (const auto& listener : event_it->second) {
      if (everyone || audience.reaches(listener.target)) ids.push_back(listener.id);
    }
    if (!ids.empty()) found.push_back({webview, std::move(ids)});
  }
  return found;
}

bool ListenerRegistry::has_listener(std::string_view event, const Filter& filter) const {
  std::lock_guard lock(m_mutex);
  for (const auto& [webview, part] : m_webviews) {
    const auto& events = part.shown.events;
    auto event_it = events.find(event);
    if (event_it == events.end()) continue;
    for (const auto& listener : event_it->second) {
      if (filter(listener.target)) return true;
    }
  }
  return false;
}

}  // namespace veltrane
