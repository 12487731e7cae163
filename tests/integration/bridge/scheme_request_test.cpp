#include <string>

#include "../harness.h"
#include "bridge/json_text.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using SchemeRequests = ShellTest;

// Page code: a fetch of the channel command's address with `init`, settled as [status, body]
// or "pending" when nothing came back within the race.
std::string probe(const std::string& init) {
  return "const response = await Promise.race([fetch('ipc://localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch', " +
         init +
         "), new Promise((resolve) => setTimeout(() => resolve('pending'), 1000))]);"
         "if (response === 'pending') return response;"
         "return [response.status, response.headers.get('Content-Type'), await response.text()];";
}

// A POST with the bridge's headers, `changes` merged over them; the key is never the right one,
// so whatever passes the parser is dropped.
std::string post(const std::string& changes, const std::string& body = "'{}'") {
  return "{method: 'POST', body: " + body +
         ", headers: Object.fromEntries(Object.entries({'Content-Type': 'application/json', "
         "'Shell-Invoke-Key': 'not-the-key', 'Shell-Callback': '1', 'Shell-Error': '2', ..." +
         changes + "}).filter(([, value]) => value !== undefined))}";
}

TEST_F(SchemeRequests, ParseErrorsAreAnsweredWithTheirText) {
  start(test_page("<p>requests</p>"));
  struct Case {
    std::string changes;
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {"{'Content-Type': 'no media type'}", "'{}'", "unknown content type"},
      {"{'Shell-Invoke-Key': undefined}", "'{}'", "missing Shell-Invoke-Key header"},
      {"{'Shell-Invoke-Key': 'k\\u00e9y'}", "'{}'", "Shell invoke key header value must be a string"},
      {"{'Shell-Callback': undefined}", "'{}'", "missing Shell-Callback header"},
      {"{'Shell-Callback': '\\u00e97'}", "'{}'", "Shell callback header value must be a string"},
      {"{'Shell-Callback': '-1'}", "'{}'", "Shell callback header value must be a numeric string"},
      {"{'Shell-Callback': '7a'}", "'{}'", "Shell callback header value must be a numeric string"},
      {"{'Shell-Callback': '4294967296'}", "'{}'", "Shell callback header value must be a numeric string"},
      {"{'Shell-Error': undefined}", "'{}'", "missing Shell-Error header"},
      {"{'Shell-Error': '\\u00e92'}", "'{}'", "Shell error header value must be a string"},
      {"{'Shell-Error': '++2'}", "'{}'", "Shell error header value must be a numeric string"},
      {"{'Content-Type': 'text/plain'}", "'{}'", "content type text/plain is not implemented"},
      {"{}", "'{\"open\": '", parse_json_text("{\"open\": ").error().message},
      // The body is checked before the key: a bad body from a page without the key is still answered.
      {"{'Shell-Callback': '+7'}", "'[1, 2'", parse_json_text("[1, 2").error().message},
  };
  for (const auto& c : cases) {
    auto result = run_js(probe(post(c.changes, c.body)));
    ASSERT_TRUE(result.ok) << c.changes << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({500, "text/plain", c.text})) << c.changes;
  }
}

// Page code: a POST of the JSON text `body` to `command`'s address with the page's own key, settled
// as [status, Shell-Response, the reply] (a 500's reply is its text).
std::string call_with_body(std::string_view command, const std::string& body, const std::string& key) {
  return "const response = await fetch('ipc://localhost/' + encodeURIComponent(" +
         json_string_literal(command) + "), " + post("{'Shell-Invoke-Key': " + json_string_literal(key) + "}",
                                                     json_string_literal(body)) +
         ");"
         "const text = await response.text();"
         "return [response.status, response.headers.get('Shell-Response'), "
         "response.status === 200 ? JSON.parse(text) : text];";
}

TEST_F(SchemeRequests, DeclaredArgumentsAreReadFromTheBodyAsTheWholeBodyReads) {
  start(test_page("<p>requests</p>"));
  auto version = invoke("plugin:app|version");
  ASSERT_TRUE(version.ok) << version.error;
  // Over the size the key is checked first at, with strings that look like structure.
  std::string unread = "[";
  for (int i = 0; i < 4000; ++i) unread += R"({"s": "]}\"[{,", "n": -1.5e3, "on": [true, null]},)";
  unread += "0]";
  const std::string basename = "plugin:path|basename";
  const std::string missing_path =
      "invalid args `path` for command `basename`: command basename missing required key path";
  struct Case {
    std::string command;
    std::string body;
    Json expected;
  };
  const Case cases[] = {
      // A member given twice counts by its last value; names count unescaped.
      {basename, R"({"path": "/a/first.txt", "ext": null, "path": "/b/last.txt"})", {200, "ok", "last.txt"}},
      {basename, R"({"p\u0061th": "/a/\u00e9t\u00e9.txt", "e\u0078t": ".txt"})", {200, "ok", "\u00e9t\u00e9"}},
      {basename, R"({"unread": )" + unread + R"(, "path": "/x/far.txt"})", {200, "ok", "far.txt"}},
      {"plugin:app|version", R"({"unread": )" + unread + "}", {200, "ok", version.value}},
      {basename, "[{\"path\": \"/x\"}]", {200, "error", missing_path}},
      {basename, "\"/x\"", {200, "error", missing_path}},
      // A member nobody reads still fails the call as the reader fails it.
      {basename, R"({"unread": "\ud800", "path": "/x"})", {}},
      {basename, R"({"unread": [1e999], "path": "/x"})", {}},
      {basename, R"({"path": "/x", "unread": )" + std::string(128, '[') + std::string(128, ']') + "}", {}},
      {"plugin:app|version", R"({"unread": {"a": tru}})", {}},
      {"plugin:app|version", R"({"unread": "\u00"})", {}},
  };
  for (const auto& c : cases) {
    Json expected = c.expected;
    if (expected.is_null()) expected = {500, nullptr, parse_json_text(c.body).error().message};
    auto result = run_js(call_with_body(c.command, c.body, app().invoke_key()));
    ASSERT_TRUE(result.ok) << c.body.substr(0, 80) << ": " << result.error;
    EXPECT_EQ(result.value, expected) << c.body.substr(0, 80);
  }
}

TEST_F(SchemeRequests, AnOpaqueOriginIsNotAValidUrl) {
  start(test_page("<p>requests</p>"));
  // A sandboxed frame has an opaque origin, which its requests carry as "null".
  auto result = run_js(
      "const frame = document.createElement('iframe'); frame.sandbox = 'allow-scripts';"
      "frame.srcdoc = `<script>(async () => { " +
      probe(post("{}")) +
      " })().then((value) => parent.postMessage(value, '*'), (error) => parent.postMessage(String(error), "
      "'*'));"
      "</script>`;"
      "const answer = new Promise((resolve) => window.addEventListener('message', (event) => "
      "resolve(event.data)));"
      "document.body.append(frame); return await answer;");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::array({500, "text/plain", "Origin header is not a valid URL"}));
}

TEST_F(SchemeRequests, OptionsAndOtherMethodsAreAnsweredByTheHandler) {
  start(test_page("<p>requests</p>"));
  struct Case {
    const char* method;
    Json expected;
  };
  const Case cases[] = {
      {"OPTIONS", Json::array({200, nullptr, ""})},
      {"GET", Json::array({405, "text/plain", "only POST and OPTIONS are allowed"})},
      {"PUT", Json::array({405, "text/plain", "only POST and OPTIONS are allowed"})},
  };
  for (const auto& c : cases) {
    auto result = run_js(probe(std::string("{method: '") + c.method + "'}"));
    ASSERT_TRUE(result.ok) << c.method << ": " << result.error;
    EXPECT_EQ(result.value, c.expected) << c.method;
  }
  // The page reads the exposed reply header of a cross-origin answer, so the preflight allowed
  // the bridge's own headers and the answer exposes Shell-Response.
  auto exposed = run_js(
      "const response = await fetch('ipc://localhost/hello', {method: 'POST', body: '{}', headers: "
      "{'Content-Type': 'application/json', 'Shell-Invoke-Key': 'k', 'Shell-Callback': 'x', 'Shell-Error': "
      "'2'}});"
      "return [response.status, await response.text()];");
  ASSERT_TRUE(exposed.ok) << exposed.error;
  EXPECT_EQ(exposed.value, Json::array({500, "Shell callback header value must be a numeric string"}));
}

TEST_F(SchemeRequests, AWrongInvokeKeyFailsTheFetchWithNothingToReadAndLogsOneLineWithoutKeys) {
  start(test_page("<p>requests</p>"));
  const std::string wrong_key = "not-the-key";
  struct Case {
    const char* name;
    std::string body;
  };
  // The large body is no JSON: a parse error would be answered with its text, so a failed fetch
  // shows that the key was looked at first.
  const Case cases[] = {{"small body", "'{}'"}, {"large broken body", "'[' + '1,'.repeat(40000)"}};
  ::testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    auto result = run_js("try { const response = await fetch('ipc://localhost/plugin%3Aapp%7Cversion', " +
                         post("{}", c.body) +
                         "); return [response.status, await response.text()]; } catch (error) { return "
                         "['failed', error.name]; }");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({"failed", "TypeError"})) << c.name;
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  // The second drop follows the first within the report interval: counted, not written.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("invoke key"), std::string::npos) << log;
  EXPECT_EQ(log.find(wrong_key), std::string::npos) << log;
  EXPECT_EQ(log.find(app().invoke_key()), std::string::npos) << log;
  // The page's own calls go on working.
  EXPECT_EQ(invoke("plugin:tray|new").error, "plugin tray not found");
}

}  // namespace
}  // namespace veltrane::testing
