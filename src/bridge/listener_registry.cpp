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
  if (auto current = m_documents.find(webview); current != m_documents.end() && document < current->second)
    return false;
  auto webview_it = m_webviews.find(webview);
  if (webview_it == m_webviews.end()) webview_it = m_webviews.emplace(std::string(webview), Events{}).first;
  auto& events = webview_it->second;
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

void ListenerRegistry::replace_document(std::string_view webview, DocumentId document) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_webviews.find(webview); it != m_webviews.end()) m_webviews.erase(it);
  if (auto it = m_documents.find(webview); it != m_documents.end())
    it->second = document;
  else
    m_documents.emplace(std::string(webview), document);
}

void ListenerRegistry::remove(std::string_view event, EventId id) {
  std::lock_guard lock(m_mutex);
  for (auto webview_it = m_webviews.begin(); webview_it != m_webviews.end();) {
    auto& events = webview_it->second;
    if (auto event_it = events.find(event); event_it != events.end()) {
      auto& listeners = event_it->second;
      if (auto at = position_of(listeners, id); at != listeners.end() && at->id == id) listeners.erase(at);
      if (listeners.empty()) events.erase(event_it);
    }
    webview_it = events.empty() ? m_webviews.erase(webview_it) : std::next(webview_it);
  }
}

void ListenerRegistry::remove_webview(std::string_view webview) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_webviews.find(webview); it != m_webviews.end()) m_webviews.erase(it);
  if (auto it = m_documents.find(webview); it != m_documents.end()) m_documents.erase(it);
}

void ListenerRegistry::remove_webviews(std::span<const std::string> webviews) {
  std::lock_guard lock(m_mutex);
  for (const auto& webview : webviews) {
    if (auto it = m_webviews.find(webview); it != m_webviews.end()) m_webviews.erase(it);
    if (auto it = m_documents.find(webview); it != m_documents.end()) m_documents.erase(it);
  }
}

std::vector<WebviewListeners> ListenerRegistry::collect(std::string_view event, const Filter& filter) const {
  std::vector<WebviewListeners> found;
  std::lock_guard lock(m_mutex);
  for (const auto& [webview, events] : m_webviews) {
    auto event_it = events.find(event);
    if (event_it == events.end()) continue;
    std::vector<EventId> ids;
    ids.reserve(event_it->second.size());
    for (const auto& listener : event_it->second) {
      if (filter(listener.target)) ids.push_back(listener.id);
    }
    if (!ids.empty()) found.push_back({webview, std::move(ids)});
  }
  return found;
}

bool ListenerRegistry::has_listener(std::string_view event, const Filter& filter) const {
  std::lock_guard lock(m_mutex);
  for (const auto& [webview, events] : m_webviews) {
    auto event_it = events.find(event);
    if (event_it == events.end()) continue;
    for (const auto& listener : event_it->second) {
      if (filter(listener.target)) return true;
    }
  }
  return false;
}

}  // namespace veltrane
