/*
 * Pins down the exact scripts that channels post to a web view, and which payloads wait in the
 * queue instead. Each test builds a Fixture, sends through its context and compares the recorded
 * scripts with literal text. An oversized payload leaves only a fetch script in the web view,
 * while its data stays in the queue under the web view's label and an id. The moment of reading
 * matters, because destroying a PageChannel posts one more script.
 */
#include "bridge/page_channel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "bridge/channel_fetch.h"

namespace veltrane {
namespace {

// A web view that only records the scripts posted to it.
class RecordingTarget : public ScriptTarget {
 public:
  explicit RecordingTarget(std::string label) : m_label(std::move(label)) {}
  const std::string& label() const override { return m_label; }
  void evaluate_script(std::string script) override {
    // Writing and reading both take m_mutex, and scripts() returns a copy, so a caller can compare
    // the list after the lock is released.
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(script));
  }
  std::vector<std::string> scripts() const {
    std::lock_guard lock(m_mutex);
    return m_scripts;
  }

 private:
  std::string m_label;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_scripts;
};

struct Fixture {
  // Has to stay ahead of live, which is initialised from it in declaration order.
  std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>("main");
  std::shared_ptr<ScriptTarget> live = target;  // what the shell reports under "main"
  std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();

  ChannelContext context() {
    // Captures this and reads live at each lookup, so a test can swap the web view after the
    // channel is built. The fixture must therefore outlive whatever holds the context.
    return {queue, [this](const std::string& label) { return label == "main" ? live : nullptr; }};
  }
};

std::string fetch_script(std::string_view then) {
  // The id is fixed at 0, which fits only the first payload put into a fresh queue. `then` is the
  // whole argument list of runCallback.
  return "window.__SHELL_INTERNALS__.invoke(\"plugin:__SHELL_CHANNEL__|fetch\", null, {headers: "
         "{\"Shell-Channel-Id\": \"0\"}}).then((value) => window.__SHELL_INTERNALS__.runCallback(" +
         std::string(then) + "), (error) => console.error(error))";
}

// `["xxx..."]` of exactly `size` bytes.
std::string array_text(std::size_t size) {
  // Two brackets and two quotes take 4 bytes, so 8'192 gives 8'188 letters. A size below 4 would
  // wrap around.
  return "[\"" + std::string(size - 4, 'x') + "\"]";
}

TEST(PageChannel, IndicesCountUpAndTheEndNoticeCarriesTheCount) {
  Fixture f;
  {
    // The inner scope destroys the channel before the scripts are read: three sends use indices 0
    // to 2, and the destructor's end notice gets 3.
    PageChannel channel(9, f.target, f.context());
    EXPECT_EQ(channel.id(), 9u);
    channel.send(JsonText{"{\"a\":1}"});
    channel.send(Bytes{1, 2, 255});
    channel.send(JsonText{"\"text\""});
  }
  EXPECT_EQ(f.target->scripts(),
            (std::vector<std::string>{
                "window.__SHELL_INTERNALS__.runCallback(9, {message: {\"a\":1}, index: 0})",
                "window.__SHELL_INTERNALS__.runCallback(9, {message: new "
                "Uint8Array([1,2,255]).buffer, index: 1})",
                "window.__SHELL_INTERNALS__.runCallback(9, {message: \"text\", index: 2})",
                "window.__SHELL_INTERNALS__.runCallback(9, {end: true, index: 3})",
            }));
}

TEST(PageChannel, LargePayloadsAreQueuedAndFetched) {
  struct Case {
    ChannelPayload payload;
    bool inline_expected;
  };
  // Both sides of each limit: JSON text is queued from 8'192 bytes on, raw bytes from 1'024.
  const Case cases[] = {
      {JsonText{array_text(8'191)}, true},
      {JsonText{array_text(8'192)}, false},
      {Bytes(1'023, 7), true},
      {Bytes(1'024, 7), false},
  };
  for (const auto& c : cases) {
    // A new fixture for each case restarts the queue's ids, so id 0 is right every time.
    Fixture f;
    PageChannel channel(5, f.target, f.context());
    channel.send(c.payload);
    auto scripts = f.target->scripts();
    ASSERT_EQ(scripts.size(), 1u);
    auto queued = f.queue->take("main", 0);
    if (c.inline_expected) {
      EXPECT_TRUE(scripts[0].starts_with("window.__SHELL_INTERNALS__.runCallback(5, {message: "));
      EXPECT_FALSE(queued);
    } else {
      EXPECT_EQ(scripts[0], fetch_script("5, {message: value, index: 0}"));
      ASSERT_TRUE(queued);
      EXPECT_EQ(*queued, c.payload);
    }
  }
}

TEST(PageChannel, LargePayloadsForAGoneOrReplacedWebviewAreDropped) {
  Fixture f;
  PageChannel channel(5, f.target, f.context());
  f.live = std::make_shared<RecordingTarget>("main");  // a new web view under the same label
  channel.send(Bytes(2'000, 1));
  f.live = nullptr;
  channel.send(JsonText{array_text(9'000)});
  channel.send(JsonText{"[1]"});  // small messages still go to the channel's own web view

  EXPECT_FALSE(f.queue->take("main", 0));
  // The two dropped messages still used up indices 0 and 1. The channel is alive here, so no end
  // notice follows.
  EXPECT_EQ(f.target->scripts(),
            std::vector<std::string>{"window.__SHELL_INTERNALS__.runCallback(5, {message: [1], index: 2})"});
}

TEST(PageChannel, NothingIsSentOnceTheWebviewIsGone) {
  Fixture f;
  std::weak_ptr<RecordingTarget> watch = f.target;
  auto channel = std::make_unique<PageChannel>(1, f.target, f.context());
  // Both pointers own the web view; once they are reset, an expired watch proves that the channel
  // keeps no owning reference.
  f.target.reset();
  f.live.reset();
  EXPECT_TRUE(watch.expired());
  channel->send(JsonText{"1"});
  channel->send(Bytes(5'000, 0));
  // Destruction would normally post the end notice, so it has to cope with a missing web view too.
  channel.reset();
  EXPECT_FALSE(f.queue->take("main", 0));
}

TEST(PageChannel, InvalidJsonIsReportedNotPasted) {
  Fixture f;
  PageChannel channel(2, f.target, f.context());
  // The JSON value ends after the 1, so the rest is a parse error and a console.error call
  // replaces the callback.
  channel.send(JsonText{"1); alert(1"});
  auto scripts = f.target->scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_TRUE(scripts[0].starts_with("console.error(\"invalid channel message: parse error at line 1"))
      << scripts[0];
  EXPECT_EQ(scripts[0].find("alert(1)"), std::string::npos);
}

TEST(ReplyChannel, HandsTheBareValueToTheCallback) {
  Fixture f;
  send_on_reply_channel(f.context(), f.target, 4, JsonText{"{\"a\":[1]}"});
  send_on_reply_channel(f.context(), f.target, 4, JsonText{"{\"__proto__\":[1]}"});
  send_on_reply_channel(f.context(), f.target, 4, Bytes{0, 16});
  send_on_reply_channel(f.context(), f.target, 4, JsonText{array_text(8'192)});
  EXPECT_EQ(f.target->scripts(),
            (std::vector<std::string>{
                "window.__SHELL_INTERNALS__.runCallback(4, {\"a\":[1]})",
                // A literal would make the member the object's prototype.
                "window.__SHELL_INTERNALS__.runCallback(4, JSON.parse('{\"__proto__\":[1]}'))",
                "window.__SHELL_INTERNALS__.runCallback(4, new Uint8Array([0,16]).buffer)",
                fetch_script("4, value"),
            }));

  // Only the fourth reply was large enough to be queued, hence id 0, passed as a header the way
  // the fetch script does.
  auto fetched = fetch_channel_data(*f.queue, "main", [] {
    Headers headers;
    headers.add("Shell-Channel-Id", "0");
    return headers;
  }());
  ASSERT_TRUE(fetched);
  EXPECT_EQ(std::get<JsonText>(*fetched).text, array_text(8'192));
}

}  // namespace
}  // namespace veltrane
