/*
 * Exercises the event bus against recording web views: listeners are registered, events are
 * emitted, and the scripts posted to each web view are parsed back into an envelope and the
 * listener ids it is meant for. Registering also posts a script, so a test must drain those before
 * it reads deliveries; the fixture's listen helper does this, while tests that call the bus
 * directly handle it themselves. The cases cover target matching, id assignment, the compact id
 * form, and the ways a listener goes away.
 */
#include "bridge/event_bus.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/event_name.h"
#include "bridge/event_scripts.h"
#include "event_scripts_js.h"
#include "fake_webviews.h"

namespace veltrane {
namespace {

using testing::delivery_arguments;
using testing::FakeWebviews;
using testing::RecordingWebview;
using testing::script_arguments;

// One delivery as the page would receive it.
struct Delivery {
  Json envelope;
  std::vector<EventId> ids;
};

// Taking the scripts empties the web view's record, so a second call sees only what was posted
// since. Each script must be an emission, because the parser expects that shape.
std::vector<Delivery> deliveries(RecordingWebview& webview) {
  std::vector<Delivery> found;
  for (const auto& script : webview.take_scripts()) {
    auto [envelope, ids] = delivery_arguments(script);
    found.push_back({envelope, ids});
  }
  return found;
}

class EventBusTest : public ::testing::Test {
 protected:
  // Must stay declared before the members below: members are initialized in declaration order, and
  // both the web views and the bus's lookup come from it.
  FakeWebviews m_webviews;
  std::shared_ptr<RecordingWebview> m_main = m_webviews.open("main");
  std::shared_ptr<RecordingWebview> m_other = m_webviews.open("other");
  EventBus m_bus{m_webviews.lookup()};

  // Registers without naming a document and fails the test if the bus refuses. The 0 returned then
  // only lets the test run on.
  EventId listen(const std::shared_ptr<RecordingWebview>& webview, std::string_view event,
                 const DeliveryTarget& target, CallbackId handler = 1) {
    auto id = m_bus.listen(webview->label(), event, target, handler);
    EXPECT_TRUE(id) << id.error().message;
    // Drops the script that registration posted, so later reads see deliveries alone.
    webview->take_scripts();
    return id ? *id : 0;
  }
};

TEST_F(EventBusTest, ListenPostsTheListenerAndAnswersConsecutiveIds) {
  auto first = m_bus.listen("main", "a1:/b-c_d", DeliveryTarget::any(), 41);
  auto second = m_bus.listen("main", "a1:/b-c_d", DeliveryTarget::window("main"), 42);
  ASSERT_TRUE(first && second);
  // Only the step between the ids is checked, so the test does not depend on where numbering
  // starts.
  EXPECT_EQ(*second, *first + 1);

  auto scripts = m_main->take_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  // The page is told the event name, the new id, and an object with the target and its handler id.
  // The id is spliced in because it is not known beforehand.
  EXPECT_EQ(script_arguments(scripts[0], js::event_listen_js),
            Json::parse(R"(["a1:/b-c_d", )" + std::to_string(*first) +
                        R"(, {"target": {"kind": "Any"}, "handlerId": 41}])"));
  EXPECT_EQ(script_arguments(scripts[1], js::event_listen_js),
            Json::parse(R"(["a1:/b-c_d", )" + std::to_string(*second) +
                        R"(, {"target": {"kind": "Window", "label": "main"}, "handlerId": 42}])"));
}

TEST_F(EventBusTest, ListenRefusesBadNamesAndGoneWebviewsWithoutRecording) {
  auto spaced = m_bus.listen("main", "a b", DeliveryTarget::any(), 1);
  ASSERT_FALSE(spaced);
  EXPECT_EQ(spaced.error().message, kInvalidEventNameMessage);

  m_webviews.close("other");
  // The name "e" is valid, so this refusal comes from the closed web view and not from the name
  // check.
  auto gone = m_bus.listen("other", "e", DeliveryTarget::any(), 1);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "failed to acquire webview reference");

  m_webviews.open("other");
  ASSERT_TRUE(m_bus.emit("e"));
  EXPECT_TRUE(m_main->take_scripts().empty());
}

// Which listeners each kind of emission reaches, whatever web view they listen in.
TEST_F(EventBusTest, EmissionsReachTheirListeners) {
  const std::map<std::string, DeliveryTarget> listeners = {
      {"Window/main", DeliveryTarget::window("main")},
      {"AnyLabel/main", DeliveryTarget::any_label("main")},
      {"Webview/main", DeliveryTarget::webview("main")},
      {"WebviewWindow/main", DeliveryTarget::webview_window("main")},
      {"Window/other", DeliveryTarget::window("other")},
      {"Any", DeliveryTarget::any()},
      {"App", DeliveryTarget::app()},
  };
  // Maps each id back to its listener's name, so a failure shows names instead of numbers.
  std::map<EventId, std::string> names;
  for (const auto& [name, target] : listeners) {
    // The "Any" listener sits in the other web view and is expected in each case below, so each
    // emission has to reach across web views. "Window/other" listens in main, which shows that
    // matching goes by target and not by where the listener lives.
    names[listen(name == "Any" ? m_other : m_main, "shell://resize", target)] = name;
  }

  using Emit = std::function<Result<void>(EventBus&)>;
  // The target is captured by value because the returned function runs after this call has ended.
  const auto to = [](DeliveryTarget target) {
    return [target](EventBus& bus) { return bus.emit_to(target, "shell://resize"); };
  };
  struct Case {
    const char* emission;
    Emit emit;
    std::vector<std::string> reached;
  };
  // Kept in sorted order, as are the lists in the cases, because the names reached are sorted
  // before comparing.
  const std::vector<std::string> all = {
      "Any", "AnyLabel/main", "App", "Webview/main", "WebviewWindow/main", "Window/main", "Window/other"};
  // Emitting to a target and emitting for a window or web view match differently. "emit_to
  // Window/main" reaches "AnyLabel/main" but not "WebviewWindow/main"; "for window main" does the
  // reverse. Emitting to an "AnyLabel" target reaches each kind of listener labelled main, but not
  // "App" or "Window/other".
  const Case cases[] = {
      {"emit", [](EventBus& bus) { return bus.emit("shell://resize"); }, all},
      {"emit_to Any", to(DeliveryTarget::any()), all},
      {"emit_to AnyLabel/main",
       to(DeliveryTarget::any_label("main")),
       {"Any", "AnyLabel/main", "Webview/main", "WebviewWindow/main", "Window/main"}},
      {"emit_to App", to(DeliveryTarget::app()), {"Any", "App"}},
      {"emit_to Window/main", to(DeliveryTarget::window("main")), {"Any", "AnyLabel/main", "Window/main"}},
      {"emit_to Window/other", to(DeliveryTarget::window("other")), {"Any", "Window/other"}},
      {"emit_to Webview/main", to(DeliveryTarget::webview("main")), {"Any", "AnyLabel/main", "Webview/main"}},
      {"emit_to WebviewWindow/main",
       to(DeliveryTarget::webview_window("main")),
       {"Any", "AnyLabel/main", "WebviewWindow/main"}},
      {"for window main",
       [](EventBus& bus) { return bus.emit_for_window("main", "shell://resize"); },
       {"Any", "WebviewWindow/main", "Window/main"}},
      {"for webview main",
       [](EventBus& bus) { return bus.emit_for_webview("main", "shell://resize"); },
       {"Any", "Webview/main", "WebviewWindow/main"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.emit(m_bus)) << c.emission;
    std::vector<std::string> reached;
    for (auto* webview : {m_main.get(), m_other.get()}) {
      for (const auto& delivery : deliveries(*webview)) {
        EXPECT_EQ(delivery.envelope["event"], "shell://resize") << c.emission;
        // at() throws for an id that was not registered here, so a stray delivery fails the test
        // instead of adding an empty name.
        for (auto id : delivery.ids) reached.push_back(names.at(id));
      }
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, c.reached) << c.emission;
  }
}

// Registration alternates between the web views, so main's ids are not consecutive: it must get a
// and c in one script, with b going only to the other. The "tock" listener must not appear.
TEST_F(EventBusTest, DeliversOneScriptPerWebviewWithItsIdsInOrder) {
  auto a = listen(m_main, "tick", DeliveryTarget::any());
  auto b = listen(m_other, "tick", DeliveryTarget::any());
  auto c = listen(m_main, "tick", DeliveryTarget::app());
  listen(m_main, "tock", DeliveryTarget::any());
  ASSERT_TRUE(m_bus.emit("tick", Json{{"n", 1}}));

  auto in_main = deliveries(*m_main);
  auto in_other = deliveries(*m_other);
  ASSERT_EQ(in_main.size(), 1u);
  ASSERT_EQ(in_other.size(), 1u);
  EXPECT_EQ(in_main[0].ids, (std::vector<EventId>{a, c}));
  EXPECT_EQ(in_other[0].ids, (std::vector<EventId>{b}));
  EXPECT_EQ(in_main[0].envelope, Json::parse(R"({"event": "tick", "payload": {"n": 1}})"));
}

TEST(EmitScript, WritesRunsOfConsecutiveIdsWhenThatIsShorter) {
  struct Case {
    std::vector<EventId> ids;
    const char* argument;
  };
  // A run is written as its first id and its length. Shorter counts numbers, not characters: 7,8,9
  // needs three as a list and two as a run, while 7,8 ties at two and stays a list. 1,2,5,6,7
  // needs five against four; 1,2,5,9 needs four against six. Descending ids form no run. The last
  // case ends at the largest unsigned 32-bit value, where first plus length would wrap to 0 in 32
  // bits.
  const Case cases[] = {
      {{7}, "[7]"},
      {{7, 8}, "[7,8]"},
      {{7, 8, 9}, R"({"runs":[7,3]})"},
      {{1, 3, 5}, "[1,3,5]"},
      {{1, 2, 5, 6, 7}, R"({"runs":[1,2,5,3]})"},
      {{1, 2, 5, 9}, "[1,2,5,9]"},
      {{5, 4, 3}, "[5,4,3]"},
      {{4294967293, 4294967294, 4294967295}, R"({"runs":[4294967293,3]})"},
  };
  for (const auto& c : cases) {
    const auto script = emit_script(R"({"event":"e","payload":null})", c.ids);
    EXPECT_TRUE(script.ends_with(std::string(",") + c.argument + ");")) << script;
    // Parsing the script back must give the original ids in order, whichever form was chosen.
    EXPECT_EQ(delivery_arguments(script).second, c.ids) << script;
  }
}

TEST_F(EventBusTest, ConcurrentListenersGetDistinctIds) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 50;
  // Sized before the threads start and indexed by thread, so each one appends to its own vector
  // and the test needs no lock.
  std::vector<std::vector<EventId>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Odd threads listen in main and even ones in the other web view, so both are contended.
        auto id = m_bus.listen(t % 2 ? "main" : "other", "e", DeliveryTarget::any(), 1);
        if (id) taken[t].push_back(*id);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<EventId> distinct;
  for (const auto& ids : taken) distinct.insert(ids.begin(), ids.end());
  // 8 threads times 50 calls gives 400 ids. A duplicate id or a refused call would both make the
  // count fall short.
  EXPECT_EQ(distinct.size(), std::size_t{kThreads * kPerThread});
  m_main->take_scripts();
  m_other->take_scripts();
  ASSERT_TRUE(m_bus.emit("e"));
  std::set<EventId> delivered;
  for (auto* webview : {m_main.get(), m_other.get()}) {
    for (const auto& delivery : deliveries(*webview))
      delivered.insert(delivery.ids.begin(), delivery.ids.end());
  }
  // Equal sets show that each id handed out was also recorded, and that no other id was delivered.
  EXPECT_EQ(delivered, distinct);
}

// The empty name passes the name check and matches like any other, and an omitted payload is sent
// as null instead of being left out of the envelope.
TEST_F(EventBusTest, PayloadlessEmitCarriesNullAndEmptyNamesAreFine) {
  listen(m_main, "", DeliveryTarget::any());
  ASSERT_TRUE(m_bus.emit(""));
  auto found = deliveries(*m_main);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].envelope, Json::parse(R"({"event": "", "payload": null})"));
}

TEST_F(EventBusTest, FailedEmissionsDeliverNothing) {
  listen(m_main, "e", DeliveryTarget::any());
  auto spaced = m_bus.emit_to(DeliveryTarget::any(), "e f");
  ASSERT_FALSE(spaced);
  EXPECT_EQ(spaced.error().message, kInvalidEventNameMessage);
  // A lone 0xff byte is not valid UTF-8, so the payload cannot be written as JSON text. The
  // emission must fail as a whole, although a matching listener is registered.
  EXPECT_FALSE(m_bus.emit("e", Json("\xff")));
  EXPECT_TRUE(m_main->take_scripts().empty());
}

TEST_F(EventBusTest, UnlistenStopsDeliveriesToThatIdOnly) {
  auto kept = listen(m_main, "e", DeliveryTarget::any());
  auto dropped = listen(m_main, "e", DeliveryTarget::any());
  auto alone = listen(m_other, "e", DeliveryTarget::any());
  m_bus.unlisten("e", dropped);
  m_bus.unlisten("e", alone);
  // An unknown id is ignored. On the next line a known id is given under another event name, and
  // the delivery below shows that this removes nothing: name and id must both match.
  m_bus.unlisten("e", 999999);
  m_bus.unlisten("never", kept);
  ASSERT_TRUE(m_bus.emit("e"));
  auto found = deliveries(*m_main);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].ids, (std::vector<EventId>{kept}));
  EXPECT_TRUE(m_other->take_scripts().empty());
}

TEST_F(EventBusTest, WindowListenerCountsOnlyTargetsNamingTheWindow) {
  const auto event = "shell://close-requested";
  struct Case {
    DeliveryTarget target;
    bool counts;
  };
  const Case cases[] = {
      {DeliveryTarget::window("main"), true},   {DeliveryTarget::webview_window("main"), true},
      {DeliveryTarget::any(), false},           {DeliveryTarget::any_label("main"), false},
      {DeliveryTarget::webview("main"), false}, {DeliveryTarget::app(), false},
      {DeliveryTarget::window("other"), false},
  };
  for (const auto& c : cases) {
    // Each listener is placed in the other web view, so a positive answer can only come from the
    // target it names.
    auto id = listen(m_other, event, c.target);
    EXPECT_EQ(m_bus.has_window_listener("main", event), c.counts) << c.target.to_json();
    EXPECT_FALSE(m_bus.has_window_listener("main", "shell://resize"));
    // Removed before the next case; a listener left over from a counting case would make the later
    // negative ones answer true.
    m_bus.unlisten(event, id);
  }
}

TEST_F(EventBusTest, ClosedWebviewsAndWindowsLoseTheirListeners) {
  listen(m_main, "e", DeliveryTarget::window("main"));
  auto other = listen(m_other, "e", DeliveryTarget::any());
  // The remaining listener targets anything and lives in the other web view, so it must survive
  // the removal of main.
  m_bus.remove_webview("main");
  EXPECT_FALSE(m_bus.has_window_listener("main", "e"));
  ASSERT_TRUE(m_bus.emit("e"));
  EXPECT_TRUE(m_main->take_scripts().empty());
  auto found = deliveries(*m_other);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].ids, (std::vector<EventId>{other}));

  // A window is removed by the labels of its web views; "unknown" has no listeners, and naming it
  // must do no harm.
  const std::vector<std::string> window_webviews = {"other", "unknown"};
  m_bus.remove_window(window_webviews);
  ASSERT_TRUE(m_bus.emit("e"));
  EXPECT_TRUE(m_other->take_scripts().empty());
}

TEST_F(EventBusTest, ACommittedDocumentTakesTheListenersOfTheOneBefore) {
  // The last argument names the document that makes the call. Document 1 registers here, and
  // committing document 2 to the same web view then drops the listener.
  ASSERT_TRUE(m_bus.listen("main", "e", DeliveryTarget::window("main"), 1, 1));
  auto kept = listen(m_other, "e", DeliveryTarget::window("other"));
  // Only the named web view is affected, so the listener in the other one stays.
  m_bus.commit_document("main", 2);
  EXPECT_FALSE(m_bus.has_window_listener("main", "e"));
  EXPECT_TRUE(m_bus.has_window_listener("other", "e"));
  // A call of the replaced document that is answered late records nothing; the new one's does.
  ASSERT_TRUE(m_bus.listen("main", "e", DeliveryTarget::window("main"), 1, 1));
  // The late call above still succeeds, so its caller sees no error, but nothing is kept for it.
  EXPECT_FALSE(m_bus.has_window_listener("main", "e"));
  auto current = m_bus.listen("main", "e", DeliveryTarget::window("main"), 1, 2);
  ASSERT_TRUE(current);
  EXPECT_TRUE(m_bus.has_window_listener("main", "e"));
  m_main->take_scripts();
  ASSERT_TRUE(m_bus.emit("e"));
  ASSERT_EQ(deliveries(*m_main).size(), 1u);
  EXPECT_EQ(deliveries(*m_other).size(), 1u);
  (void)kept;
}

TEST_F(EventBusTest, GoneWebviewsAreSkipped) {
  listen(m_main, "e", DeliveryTarget::any());
  auto other = listen(m_other, "e", DeliveryTarget::any());
  // The listener stays registered here, unlike after remove_webview; the web view is found to be
  // gone at delivery, and the emission still succeeds for the others. The fixture holds its own
  // pointer to main, so its scripts can still be read.
  m_webviews.close("main");
  ASSERT_TRUE(m_bus.emit("e"));
  EXPECT_TRUE(m_main->take_scripts().empty());
  auto found = deliveries(*m_other);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].ids, (std::vector<EventId>{other}));
}

}  // namespace
}  // namespace veltrane
