#include <memory>
#include <string>

#include "../harness.h"
#include "bridge/json_text.h"
#include "bridge/page_channel.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

// A JSON array text of exactly `size` bytes, with the characters that a single-quoted script
// literal must escape: quotes, backslashes and a line break between tokens.
std::string json_of_size(std::size_t size) {
  const std::string head = "[\n\"it's a \\\"quoted\\\" \\\\ text\",\n\"";
  const std::string tail = "\"]";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

Bytes bytes_of_size(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8)) & 0xff);
  return bytes;
}

// Page code: whether an ArrayBuffer or an array holds the bytes of bytes_of_size().
constexpr std::string_view kCheckBytes =
    "const view = value instanceof ArrayBuffer ? new Uint8Array(value) : value;"
    "let wrong = -1;"
    "for (let i = 0; i < view.length; i++) if (view[i] !== ((i * 7 + (i >> 8)) & 0xff)) { wrong = i; break; "
    "}";

class ReplySizes : public ShellTest {
 protected:
  void open(bool scheme_forbidden) {
    start(test_page("<p>sizes</p>"));
    if (scheme_forbidden) {
      server().add("/no-ipc-scheme", test_page("<p>messages only</p>"), "text/html",
                   {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
      app().webview("main")->load(server().url("/no-ipc-scheme"));
      ASSERT_TRUE(wait_for_load());
    }
    // Counts the requests of the "ipc" scheme (here, the channel-data fetches) and the texts handed
    // to JSON.parse.
    m_scheme_requests = std::make_unique<SchemeRequests>(app().webview("main")->native_handle());
    ASSERT_TRUE(run_js("window.__parsed = [];"
                       "const parseOriginal = JSON.parse;"
                       "JSON.parse = function (text, reviver) { window.__parsed.push(String(text).length);"
                       " return parseOriginal.call(JSON, text, reviver); };"
                       "return null;")
                    .ok);
  }

  int scheme_requests() const { return m_scheme_requests->count(); }
  void reset_scheme_requests() { m_scheme_requests->reset(); }

  ChannelContext channels() { return bridge_of(app()).services().channels; }
  unsigned queue(ChannelPayload payload) { return channels().queue->push("main", std::move(payload)); }

  // Page code that posts one script message itself, as a page holding the invoke key would, with
  // "customProtocolIpcBlocked" false; resolves with the value its success callback received.
  std::string post_directly(std::string_view command, const Json& payload,
                            const Json& headers = Json::object()) {
    return "const internals = window.__SHELL_INTERNALS__;"
           "const value = await new Promise((resolve, reject) => {"
           "  const ok = internals.transformCallback(resolve, true);"
           "  const failed = internals.transformCallback(reject, true);"
           "  window.ipc.postMessage(JSON.stringify({cmd: " +
           Json(std::string(command)).dump() + ", callback: ok, error: failed, payload: " + payload.dump() +
           ", options: {headers: " + headers.dump() +
           ", customProtocolIpcBlocked: false}, __SHELL_INVOKE_KEY__: " + Json(app().invoke_key()).dump() +
           "}));});";
  }

 private:
  std::unique_ptr<SchemeRequests> m_scheme_requests;
};

TEST_F(ReplySizes, LargeMessageRepliesArriveThroughJsonParse) {
  open(true);
  struct Case {
    std::size_t size;
    bool through_parse;
  };
  const Case cases[] = {{10'239, false}, {10'240, false}, {10'241, true}, {20'000, true}};
  for (const auto& c : cases) {
    std::string text = json_of_size(c.size);
    unsigned id = queue(JsonText{text});
    auto result = run_js("window.__parsed = []; const value = await " + fetch_data_call(id) +
                         "; return [value, window.__parsed];");
    ASSERT_TRUE(result.ok) << c.size << ": " << result.error;
    EXPECT_EQ(result.value[0], Json::parse(text)) << c.size;
    // The page's JSON.parse sees the text itself: the escapes were undone by the literal.
    Json parses = c.through_parse ? Json::array({c.size}) : Json::array();
    EXPECT_EQ(result.value[1], parses) << c.size;
  }
  // A reply that is not JSON cannot become a script: the error callback gets the reader's message.
  unsigned id = queue(JsonText{"{not json"});
  auto broken = run_js("return await " + fetch_data_call(id) + ";");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.error, check_json_text("{not json").error().message);
}

TEST_F(ReplySizes, PageChannelsInlineSmallPayloadsAndFetchLargeOnes) {
  open(false);
  auto id = run_js(
      "window.__messages = [];"
      "return window.__SHELL_INTERNALS__.transformCallback((message) => window.__messages.push(message));");
  ASSERT_TRUE(id.ok) << id.error;
  auto channel = std::make_unique<PageChannel>(id.value.get<CallbackId>(), app().webview("main"), channels());
  channel->send(JsonText{json_of_size(8'191)});
  channel->send(JsonText{json_of_size(8'192)});
  channel->send(bytes_of_size(1'023));
  channel->send(bytes_of_size(1'024));
  channel.reset();

  auto result = run_js(
      "await window.__until(() => window.__messages.length === 5);"
      "const messages = window.__messages.slice().sort((a, b) => a.index - b.index);"
      "const describe = (entry) => {"
      "  if (entry.end) return ['end', entry.index];"
      "  const value = entry.message;"
      "  if (!(value instanceof ArrayBuffer)) return ['json', entry.index, JSON.stringify(value).length];"
      "  " +
      std::string(kCheckBytes) +
      "  return ['bytes', entry.index, view.length, wrong];"
      "};"
      "return messages.map(describe);");
  ASSERT_TRUE(result.ok) << result.error;
  const std::string compact_8191 = Json::parse(json_of_size(8'191)).dump();
  const std::string compact_8192 = Json::parse(json_of_size(8'192)).dump();
  EXPECT_EQ(result.value,
            Json::parse("[[\"json\", 0, " + std::to_string(compact_8191.size()) + "], [\"json\", 1, " +
                        std::to_string(compact_8192.size()) +
                        "], [\"bytes\", 2, 1023, -1], [\"bytes\", 3, 1024, -1], [\"end\", 4]]"));
  // Only the two payloads at the thresholds went through the queue and a fetch.
  EXPECT_EQ(scheme_requests(), 2);
}

TEST_F(ReplySizes, MessageRepliesUseReplyChannelsUnlessTheSchemeWasBlocked) {
  open(false);
  // 255 x 1 pixels are 1,020 bytes, 16 x 16 are 1,024.
  struct Case {
    unsigned width;
    unsigned height;
    int fetches;
  };
  const Case cases[] = {{255, 1, 0}, {16, 16, 1}};
  for (const auto& c : cases) {
    Bytes pixels = bytes_of_size(std::size_t{c.width} * c.height * 4);
    auto rid = invoke("plugin:image|new", Json{{"rgba", pixels}, {"width", c.width}, {"height", c.height}});
    ASSERT_TRUE(rid.ok) << rid.error;
    reset_scheme_requests();
    auto result =
        run_js(post_directly("plugin:image|rgba", Json{{"rid", rid.value}}) + std::string(kCheckBytes) +
               "return [value instanceof ArrayBuffer, view.length, wrong];");
    ASSERT_TRUE(result.ok) << c.width << "x" << c.height << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({true, pixels.size(), -1})) << c.width << "x" << c.height;
    EXPECT_EQ(scheme_requests(), c.fetches) << c.width << "x" << c.height;

    // A structured reply travels the same way; small, so it is inline.
    auto size = run_js(post_directly("plugin:image|size", Json{{"rid", rid.value}}) + "return value;");
    EXPECT_EQ(size.value, (Json{{"width", c.width}, {"height", c.height}}));
  }
  // The fetch command never answers through a channel: its bytes come back as an array.
  unsigned id = queue(bytes_of_size(2'000));
  reset_scheme_requests();
  auto fetched = run_js(post_directly("plugin:__SHELL_CHANNEL__|fetch", nullptr,
                                      Json{{"Shell-Channel-Id", std::to_string(id)}}) +
                        std::string(kCheckBytes) + "return [Array.isArray(value), view.length, wrong];");
  ASSERT_TRUE(fetched.ok) << fetched.error;
  EXPECT_EQ(fetched.value, Json::array({true, 2'000, -1}));
  EXPECT_EQ(scheme_requests(), 0);
}

TEST_F(ReplySizes, A64MebibyteByteReplyArrivesIntact) {
  open(false);
  constexpr std::size_t size = std::size_t{64} << 20;
  unsigned id = queue(bytes_of_size(size));
  auto result = run_js("const value = await " + fetch_data_call(id) + ";" + std::string(kCheckBytes) +
                       "return [value instanceof ArrayBuffer, view.length, wrong];");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::array({true, size, -1}));
}

}  // namespace
}  // namespace veltrane::testing
