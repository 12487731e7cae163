#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
// Names one entry of a web view's history for as long as the entry stays in it.
using HistoryEntry = std::uint64_t;

// How many documents a web view has left that the engine may still hold in its page cache and
// restore: its browser cache model keeps two pages.
inline constexpr std::size_t kCachedDocuments = 2;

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
  // The web view now shows `document`, at the entry `entry` of its history, which holds the
  // entries `history`. The listeners of the document it left stop hearing anything, but are kept,
  // as the engine may keep that document in its page cache: while its entry stays in the history,
  // no later document left that entry, and it is among the last kCachedDocuments documents left.
  void commit_document(std::string_view webview, DocumentId document, HistoryEntry entry = 0,
                       std::span<const HistoryEntry> history = {});
  // The document shown now named itself `token`, having listeners to keep as it goes into the page
  // cache. It began at its history entry after any other document kept there, so it replaced that
  // one. Only the first name of a document counts.
  void document_started(std::string_view webview, std::string_view token);
  // The document shown now is the one named `token`, restored from the page cache: the listeners
  // it had when it left count again. Ignored when the document shown has a name already.
  void document_restored(std::string_view webview, std::string_view token);
  // Removes the listener `id` of `event` from every web view; sets left empty are dropped.
  void remove(std::string_view event, EventId id);
  void remove_webview(std::string_view webview);
  void remove_webviews(std::span<const std::string> webviews);

  // Per web view with at least one listener of `event` that the emission reaches, those
  // listeners' ids.
  std::vector<WebviewListeners> collect(std::string_view event, const Audience& audience) const;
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

  // The listeners of one document, with the name it gave itself and its place in the history.
  struct Document {
    std::string token;
    HistoryEntry entry = 0;
    Events events;
  };
  struct WebviewPart {
    DocumentId shown_id = 0;
    Document shown;
    std::deque<Document> left;  // documents it left that may come back, oldest first
  };

  static void remove_from(Events& events, std::string_view event, EventId id);

  mutable std::mutex m_mutex;
  std::map<std::string, WebviewPart, std::less<>> m_webviews;
};

}  // namespace veltrane
