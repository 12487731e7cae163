#include <chrono>
#include <string>

#include "hostile_page.h"

namespace veltrane::testing {
namespace {

using ForgedRequest = HostileTest;

// Page code: a hand-made POST of "plugin:app|version" to the scheme with `headers` (a script
// object literal); answers [status, Shell-Response, body] or the fetch failure's name.
std::string hand_made_call(const std::string& headers) {
  return "try {"
         "  const response = await fetch('ipc://localhost/plugin%3Aapp%7Cversion', {method: 'POST', body: "
         "'{}',"
         "    headers: " +
         headers +
         "});"
         "  return [response.status, response.headers.get('Shell-Response'), await response.text()];"
         "} catch (error) { return ['failed', error.name]; }";
}

// The key is part of these requests, as if the page had it: only the origin may decide.
std::string headers_with_key(const std::string& key, const std::string& extra) {
  return "{'Content-Type': 'application/json', 'Shell-Invoke-Key': " + Json(key).dump() +
         ", 'Shell-Callback': '1', 'Shell-Error': '2'" + extra + "}";
}

TEST_F(ForgedRequest, AnOriginHeaderSetByThePageIsIgnoredByTheEngine) {
  PageServer remote;
  remote.add("/", test_page("<p>remote</p>"));
  struct Case {
    const char* name;
    bool remote_page;
    std::string forged_origin;
    Json expected;
  };
  const Case cases[] = {
      {"remote page claiming the frontend", true, server().url("/"),
       Json::parse(R"([200, "error", "\"Command plugin:app|version not allowed by ACL\""])")},
      {"remote page claiming the shell scheme", true, "shell://localhost",
       Json::parse(R"([200, "error", "\"Command plugin:app|version not allowed by ACL\""])")},
      {"local page claiming another site", false, "https://elsewhere.example",
       Json::parse(R"([200, "ok", "\"2.3.0\""])")},
  };
  for (const auto& c : cases) {
    app().webview("main")->load(c.remote_page ? remote.url("/") : server().url("/"));
    ASSERT_TRUE(wait_for_load()) << c.name;
    auto result = run_js(
        hand_made_call(headers_with_key(app().invoke_key(), ", 'Origin': " + Json(c.forged_origin).dump())));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, c.expected) << c.name;
  }
  expect_legitimate_page_served();
}

TEST_F(ForgedRequest, OversizedHeadersGetAnAnswerOrFailTheFetchOnly) {
  const std::string mebibyte = "'" + std::string(1 << 20, '7') + "'";
  std::string many;
  for (int i = 0; i < 500; ++i)
    many += ", 'X-Extra-" + std::to_string(i) + "': 'value " + std::to_string(i) + "'";
  struct Case {
    const char* name;
    std::string headers;
    Json expected;
  };
  const Case cases[] = {
      {"a mebibyte of callback digits",
       "{'Content-Type': 'application/json', 'Shell-Invoke-Key': " + Json(app().invoke_key()).dump() +
           ", 'Shell-Callback': " + mebibyte + ", 'Shell-Error': '2'}",
       Json::parse(R"([500, null, "Shell callback header value must be a numeric string"])")},
      {"a mebibyte in another header", headers_with_key(app().invoke_key(), ", 'X-Large': " + mebibyte),
       Json::parse(R"([200, "ok", "\"2.3.0\""])")},
      {"500 more headers", headers_with_key(app().invoke_key(), many),
       Json::parse(R"([200, "ok", "\"2.3.0\""])")},
      {"a mebibyte key", headers_with_key(std::string(1 << 20, 'k'), ""), Json()},
  };
  for (const auto& c : cases) {
    if (c.expected.is_null()) {
      // A wrong key is dropped without an answer: the fetch stays pending, nothing else happens.
      ASSERT_TRUE(run_js("(async () => { " + hand_made_call(c.headers) + " })(); return null;").ok) << c.name;
      continue;
    }
    auto result = run_js(hand_made_call(c.headers));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, c.expected) << c.name;
  }
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
  expect_legitimate_page_served();
}

// Page code: thousands of broken script messages of every kind, posted as fast as possible. Each
// batch ends with a well-formed call on the same channel (THE_INVOKE_KEY is the invoke key): messages are
// handled in order, so its answer comes after the console errors of everything posted before it,
// however slow the machine.
constexpr std::string_view kMalformedLoop = R"(
  const internals = window.__SHELL_INTERNALS__;
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const samples = ['', ' ', '{', 'null', '[]', '42', '"text"', '{"cmd": 1}', '{"cmd": "x"}',
    '{"cmd": "plugin:app|version", "callback": -1, "error": 2, "payload": {}}',
    '{"cmd": "plugin:app|version", "callback": 1e99, "error": 2, "payload": {}}',
    '{"cmd": "plugin:app|version", "callback": 1, "error": 2, "payload": {}, "options": 5}',
    '{"cmd": "plugin:app|version", "callback": 1, "error": 2, "payload": {}, "options": {"headers": [1]}}',
    '{"cmd": "plugin:app|version", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": 7}',
    '\ud800\udfff\ud800', '\u0000\u0001', deep, '{"a":' + '"x"'.repeat(3) + '}', 'x'.repeat(1 << 20)];
  let posted = 0, threw = 0;
  const post = (value) => {
    try { window.ipc.postMessage(value); posted++; } catch (error) { threw++; }
  };
  const handled = () => new Promise((resolve) => {
    const id = internals.transformCallback(resolve, true);
    window.ipc.postMessage(JSON.stringify({cmd: 'plugin:app|version', callback: id, error: id, payload: {},
                                           options: {}, __SHELL_INVOKE_KEY__: THE_INVOKE_KEY}));
  });
  const errorCount = () => window.__console.filter((entry) => entry.level === 'error').length;
  for (const sample of samples) post(sample);
  const version = await handled();
  const perRound = errorCount();
  for (let round = 1; round < 150; round++) for (const sample of samples) post(sample);
  for (const value of [undefined, null, 12, {}, [], () => 1]) post(value);
  await handled();
  return {version, posted, threw, perRound, errors: errorCount(),
          others: window.__console.filter((entry) => !entry.text.startsWith('JSON error: ')).map((entry) => entry.text)};
)";

TEST_F(ForgedRequest, MalformedScriptMessagesInALoopOnlyReachTheConsole) {
  std::string script(kMalformedLoop);
  script.replace(script.find("THE_INVOKE_KEY"), 14, Json(app().invoke_key()).dump());
  auto result = run_js(script, "main", std::chrono::minutes(3));
  ASSERT_TRUE(result.ok) << result.error;
  const Json& report = result.value;
  EXPECT_EQ(report["version"], "2.3.0");
  EXPECT_GT(report["posted"].get<int>(), 2000);
  // Every malformed message of every round was answered by one console error and nothing else;
  // the values that are no text at all add theirs.
  EXPECT_GE(report["perRound"].get<int>(), 10);
  EXPECT_GE(report["errors"].get<int>(), 150 * report["perRound"].get<int>());
  EXPECT_LE(report["errors"].get<int>(), 150 * report["perRound"].get<int>() + 6);
  EXPECT_EQ(report["others"], Json::array());
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
