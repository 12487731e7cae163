#include <memory>

#include "../harness.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

enum class Transport { Scheme, Message };

class InvokeRoundTrip : public ShellTest {
 protected:
  // The page at "/", or the same page under a policy that forbids fetching the "ipc" scheme.
  void open(Transport transport) {
    start(test_page("<p>round trips</p>"));
    if (transport == Transport::Message) {
      server().add("/no-ipc-scheme", test_page("<p>messages only</p>"), "text/html",
                   {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
      app().webview("main")->load(server().url("/no-ipc-scheme"));
      ASSERT_TRUE(wait_for_load());
    }
    // Counts the page's requests of the "ipc" scheme, to see which transport a call took.
    m_scheme_requests = std::make_unique<SchemeRequests>(app().webview("main")->native_handle());
  }

  int scheme_requests() const { return m_scheme_requests->count(); }

  unsigned queue(ChannelPayload payload) {
    return bridge_of(app()).services().channels.queue->push("main", std::move(payload));
  }

 private:
  std::unique_ptr<SchemeRequests> m_scheme_requests;
};

struct Case {
  const char* name;
  ChannelPayload payload;
  // What the page reads from the resolved value, and what it must read.
  const char* probe;
  const char* scheme_expected;
  const char* message_expected;
};

const Case kCases[] = {
    {"json object", JsonText{R"({"a":[1,"two",null],"b":{"c":true}})"}, "return value;",
     R"({"a":[1,"two",null],"b":{"c":true}})", R"({"a":[1,"two",null],"b":{"c":true}})"},
    {"json scalar", JsonText{R"("text with \"quotes\" and \\ 'single'")"}, "return value;",
     R"("text with \"quotes\" and \\ 'single'")", R"("text with \"quotes\" and \\ 'single'")"},
    // Bytes arrive as an ArrayBuffer over the scheme, as the array of their values in a message.
    {"bytes", Bytes{0, 1, 127, 128, 255},
     "return [value instanceof ArrayBuffer ? 'buffer' : Array.isArray(value) ? 'array' : typeof value,"
     " Array.from(value instanceof ArrayBuffer ? new Uint8Array(value) : value)];",
     R"(["buffer", [0, 1, 127, 128, 255]])", R"(["array", [0, 1, 127, 128, 255]])"},
};

TEST_F(InvokeRoundTrip, SchemeTransportCarriesJsonBytesAndErrors) {
  open(Transport::Scheme);
  for (const auto& c : kCases) {
    unsigned id = queue(c.payload);
    auto result = run_js("const value = await " + fetch_data_call(id) + "; " + c.probe);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::parse(c.scheme_expected)) << c.name;
  }
  auto refused = invoke("plugin:tray|new");
  EXPECT_EQ(refused.error, "plugin tray not found");
  auto missing = run_js("return await " + fetch_data_call(4242) + ";");
  EXPECT_EQ(missing.error, "data not found");
  EXPECT_EQ(scheme_requests(), static_cast<int>(std::size(kCases) + 2));
  auto console = run_js("return window.__console;");
  EXPECT_EQ(console.value, Json::array());
}

// The transport keeps the address of each key it has sent; more keys than it keeps, each sent
// twice and with characters that need encoding, must each still reach the native side as itself.
TEST_F(InvokeRoundTrip, EveryCommandKeyIsSentToItsOwnAddress) {
  open(Transport::Scheme);
  auto wrong = run_js(R"(
    const keys = Array.from({length: 300}, (_, i) => `plugin:k${String(i).padStart(3, '0')} é/?|x`);
    const wrong = [];
    for (const round of [0, 1]) {
      for (const key of keys) {
        const answer = await window.__SHELL_INTERNALS__.invoke(key).then(() => 'resolved', (e) => String(e));
        if (!answer.includes(key.slice(7, 11) + ' é/?')) wrong.push([key, answer]);
      }
    }
    return wrong;)");
  ASSERT_TRUE(wrong.ok) << wrong.error;
  EXPECT_EQ(wrong.value, Json::array());
  EXPECT_EQ(scheme_requests(), 600);
}

// A body of about half a megabyte, to a command that answers at once and to one that runs as a task,
// gets the same answers as an empty one, and the page goes on calling afterwards.
constexpr const char* kLargeBodyCalls = R"(
  const big = {label: null, items: Array.from({length: 20000}, (_, i) => ({i, s: `item ${i}`}))};
  const call = (cmd, payload) => window.__SHELL_INTERNALS__.invoke(cmd, payload);
  const answers = [];
  for (const cmd of ['plugin:app|version', 'plugin:window|title']) {
    const large = await Promise.all([call(cmd, big), call(cmd, big)]);
    const small = await call(cmd);
    answers.push(large[0] === small && large[1] === small);
  }
  return answers;)";

TEST_F(InvokeRoundTrip, LargeBodiesAreAnsweredOverTheScheme) {
  open(Transport::Scheme);
  auto answers = run_js(kLargeBodyCalls);
  ASSERT_TRUE(answers.ok) << answers.error;
  EXPECT_EQ(answers.value, Json::parse("[true, true]"));
  EXPECT_EQ(scheme_requests(), 6);
}

TEST_F(InvokeRoundTrip, LargeBodiesAreAnsweredInMessages) {
  open(Transport::Message);
  auto answers = run_js(kLargeBodyCalls);
  ASSERT_TRUE(answers.ok) << answers.error;
  EXPECT_EQ(answers.value, Json::parse("[true, true]"));
}

TEST_F(InvokeRoundTrip, MessageTransportTakesOverWhenTheSchemeIsForbidden) {
  open(Transport::Message);
  for (const auto& c : kCases) {
    unsigned id = queue(c.payload);
    auto result = run_js("const value = await " + fetch_data_call(id) + "; " + c.probe);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::parse(c.message_expected)) << c.name;
  }
  auto refused = invoke("plugin:window|set_title", Json{{"title", "x"}});
  EXPECT_EQ(refused.error, "Command plugin:window|set_title not allowed by ACL");
  auto missing = invoke("plugin:__SHELL_CHANNEL__|fetch");
  EXPECT_EQ(missing.error, "missing channel id header");

  // The scheme was tried once (the engine refused it before sending: no request was started);
  // the failure is remembered for the rest of the document.
  EXPECT_EQ(scheme_requests(), 0);
  auto console =
      run_js("return window.__console.map((entry) => [entry.level, entry.text.split(' TypeError')[0]]);");
  EXPECT_EQ(console.value, Json::parse(R"([["warn",
      "IPC custom protocol failed, Shell will now use the postMessage interface instead"]])"));
}

TEST_F(InvokeRoundTrip, ABrokenScriptMessageIsReportedOnTheConsoleOnly) {
  open(Transport::Scheme);
  auto result = run_js(
      "window.ipc.postMessage('{\"cmd\": '); await window.__until(() => window.__console.length > 0);"
      "return window.__console;");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.value.size(), 1u) << result.value;
  EXPECT_EQ(result.value[0]["level"], "error");
  EXPECT_TRUE(result.value[0]["text"].get<std::string>().starts_with("JSON error: ")) << result.value;
}

}  // namespace
}  // namespace veltrane::testing
