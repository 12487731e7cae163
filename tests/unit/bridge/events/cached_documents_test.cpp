// The listeners of documents that the engine may keep in its page cache: kept while they may come
// back, restored with their document, gone once the engine can no longer restore it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/document_message.h"
#include "bridge/event_bus.h"
#include "fake_webviews.h"

namespace veltrane {
namespace {

using testing::delivery_arguments;
using testing::FakeWebviews;
using testing::RecordingWebview;

std::string token(char digit) {
  return std::string(32, digit);
}

// Drives the bus as the shell does for one web view "main": commits of its top-level frame at
// history entries, and what its documents say about themselves (a document with listeners names
// itself as it goes into the page cache, just before the next commit).
class CachedDocumentsTest : public ::testing::Test {
 public:  // the cases' steps drive it too
  FakeWebviews m_webviews;
  std::shared_ptr<RecordingWebview> m_main = m_webviews.open("main");
  EventBus m_bus{m_webviews.lookup()};
  DocumentId m_document = 0;

  // A commit at `entry` with the history `history`.
  void commit(HistoryEntry entry, std::vector<HistoryEntry> history) {
    m_bus.commit_document("main", ++m_document, entry, history);
  }
  void started(char name) { m_bus.document_said("main", "started:" + token(name)); }
  void restored(char name) { m_bus.document_said("main", "restored:" + token(name)); }
  EventId listen() {
    auto id = m_bus.listen("main", "e", DeliveryTarget::window("main"), 1, m_document);
    EXPECT_TRUE(id) << id.error().message;
    return id ? *id : 0;
  }
  // The ids that an emission reaches now.
  std::vector<EventId> reached() {
    m_main->take_scripts();
    EXPECT_TRUE(m_bus.emit("e"));
    auto scripts = m_main->take_scripts();
    if (scripts.empty()) return {};
    EXPECT_EQ(scripts.size(), 1u);
    return delivery_arguments(scripts.front()).second;
  }
};

TEST_F(CachedDocumentsTest, ARestoredDocumentHearsAgainWithItsListenersOnce) {
  commit(1, {1});
  const EventId a = listen();
  started('a');
  commit(2, {1, 2});
  const EventId b = listen();
  EXPECT_EQ(reached(), std::vector<EventId>{b});
  started('b');

  // Back: until the document says it was restored, nothing of it counts.
  commit(1, {1, 2});
  EXPECT_TRUE(reached().empty());
  EXPECT_FALSE(m_bus.has_window_listener("main", "e"));
  // What it registers before saying so joins what it had.
  const EventId again = listen();
  restored('a');
  EXPECT_EQ(reached(), (std::vector<EventId>{a, again}));
  EXPECT_TRUE(m_bus.has_window_listener("main", "e"));
  // Said twice, or by a document claiming to be the one shown, nothing doubles.
  restored('a');
  restored('b');
  EXPECT_EQ(reached(), (std::vector<EventId>{a, again}));

  // Forward again, and back once more.
  commit(2, {1, 2});
  restored('b');
  EXPECT_EQ(reached(), std::vector<EventId>{b});
  commit(1, {1, 2});
  restored('a');
  EXPECT_EQ(reached(), (std::vector<EventId>{a, again}));

  // Unlistening reaches a document in the cache too.
  m_bus.unlisten("e", b);
  commit(2, {1, 2});
  restored('b');
  EXPECT_TRUE(reached().empty());
}

TEST_F(CachedDocumentsTest, ADocumentTheEngineCanNoLongerRestoreLeavesNothingBehind) {
  struct Case {
    const char* name;
    // Runs after document "a" at entry 1 listened and the web view moved on to document "b" at
    // entry 2. Ends with a document shown that has not named itself.
    std::function<void(CachedDocumentsTest&)> then;
  };
  const Case cases[] = {
      {"fresh_document_at_its_entry",
       [](CachedDocumentsTest& t) {
         t.commit(1, {1, 2});
         t.started('c');
         t.commit(2, {1, 2});
       }},
      {"reloaded",
       [](CachedDocumentsTest& t) {
         t.commit(1, {1});
         t.started('c');
         t.commit(1, {1});
         t.started('d');
         t.commit(1, {1});
       }},
      // Documents without listeners never name themselves.
      {"fresh_document_without_listeners_at_its_entry",
       [](CachedDocumentsTest& t) {
         t.commit(1, {1, 2});
         t.commit(2, {1, 2});
       }},
      {"reloaded_without_listeners",
       [](CachedDocumentsTest& t) {
         t.commit(1, {1});
         t.commit(1, {1});
       }},
      {"entry_left_the_history",
       [](CachedDocumentsTest& t) {
         t.commit(3, {2, 3});
         t.started('c');
         t.commit(2, {2, 3});
       }},
      {"evicted_by_later_documents",
       [](CachedDocumentsTest& t) {
         t.commit(3, {1, 2, 3});
         t.started('c');
         t.commit(4, {1, 2, 3, 4});
         t.started('d');
         t.commit(1, {1, 2, 3, 4});
       }},
      {"a_fresh_document_claims_it",
       [](CachedDocumentsTest& t) {
         t.commit(1, {1, 2});
         t.started('c');
       }},
      {"its_webview_closed",
       [](CachedDocumentsTest& t) {
         t.m_bus.remove_webview("main");
         t.commit(1, {1, 2});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_bus.remove_webview("main");
    commit(1, {1});
    listen();
    started('a');
    commit(2, {1, 2});
    started('b');
    c.then(*this);
    restored('a');
    EXPECT_TRUE(reached().empty());
    EXPECT_FALSE(m_bus.has_window_listener("main", "e"));
  }
}

TEST_F(CachedDocumentsTest, TheDocumentAboutToComeBackKeepsItsPlaceAmongTheCached) {
  // Two steps back over two cached documents, as history.go(-2) does.
  commit(1, {1});
  const EventId a = listen();
  started('a');
  commit(2, {1, 2});
  listen();
  started('b');
  commit(3, {1, 2, 3});
  listen();
  started('c');
  commit(1, {1, 2, 3});
  restored('a');
  EXPECT_EQ(reached(), std::vector<EventId>{a});
}

TEST(DocumentMessage, ReadsOnlyTheTwoFormsWithAWellFormedToken) {
  const std::string good(32, '7');
  struct Case {
    std::string text;
    std::optional<DocumentMessage::Kind> kind;
  };
  const Case cases[] = {
      {"started:" + good, DocumentMessage::Kind::Started},
      {"restored:0123456789abcdef0123456789abcdef", DocumentMessage::Kind::Restored},
      {"restored:0123456789ABCDEF0123456789ABCDEF", std::nullopt},
      {"started:" + good + "0", std::nullopt},
      {"started:" + good.substr(1), std::nullopt},
      {"started:", std::nullopt},
      {"started " + good, std::nullopt},
      {"hidden:" + good, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto message = parse_document_message(c.text);
    ASSERT_EQ(message.has_value(), c.kind.has_value()) << c.text;
    if (!message) continue;
    EXPECT_EQ(message->kind, *c.kind) << c.text;
    EXPECT_EQ(message->token, c.text.substr(c.text.find(':') + 1));
  }
}

}  // namespace
}  // namespace veltrane
