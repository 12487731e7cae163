#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/delivery_target.h"

namespace veltrane {

using EventId = std::uint32_t;
// Numbers the documents that one web view shows, counting up from 0 at each commit.
using DocumentId = std::uint64_t;

// Takes the next id of the process-wide counter that page and native listeners share; the first
// id is 0 and ids are never reused. Safe from any thread.
EventId next_event_id();

// The ids of one web view's listeners that an emission reaches, in registration order.
struct WebviewListeners {
  std::string webview;
  std::vector<EventId> ids;
};

// The page listeners of every web view: web-view label -> event name -> listeners.
// Safe from any thread; the lock is held only while the maps are read or changed, so callers build
// and evaluate scripts with what they collected, outside it.
class ListenerRegistry {
 public:
  using Filter = std::function<bool(const DeliveryTarget& listener)>;

  // Records a listener of the web view's document `document`; false, recording nothing, when the
  // web view has moved on to a later document.
  bool add(std::string_view webview, std::string_view event, EventId id, DeliveryTarget target,
           DocumentId document = 0);
  // The web view now shows `document`: the listeners of its earlier documents went with them.
  void replace_document(std::string_view webview, DocumentId document);
  // Removes the listener `id` of `event` from every web view; sets left empty are dropped.
  void remove(std::string_view event, EventId id);
  void remove_webview(std::string_view webview);
  void remove_webviews(std::span<const std::string> webviews);

  // Per web view with at least one listener of `event` that passes `filter`, those listeners' ids.
  std::vector<WebviewListeners> collect(std::string_view event, const Filter& filter) const;
  // Whether any web view has a listener of `event` that passes `filter`.
  bool has_listener(std::string_view event, const Filter& filter) const;

 private:
  struct Listener {
    EventId id;
    DeliveryTarget target;
  };
  // Ordered by id, so deliveries follow registration order; kept contiguous because every
  // emission walks all listeners of its event.
  using Listeners = std::vector<Listener>;
  using Events = std::map<std::string, Listeners, std::less<>>;

  // Where listener `id` is, or would go, in `listeners`.
  static Listeners::iterator position_of(Listeners& listeners, EventId id);

  mutable std::mutex m_mutex;
  std::map<std::string, Events, std::less<>> m_webviews;
  std::map<std::string, DocumentId, std::less<>> m_documents;
};

}  // namespace veltrane
