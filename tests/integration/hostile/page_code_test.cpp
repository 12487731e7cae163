// Page code (the app's own, or a library it loads) that replaces what the transports use, or that
// calls in shapes the protocol does not expect: every call is still answered, the same way on
// both transports, and the page keeps the transport it had.
#include <string>
#include <vector>

#include "../harness.h"
#include "bridge/bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

enum class Transport { Scheme, Message };

class PageCode : public ShellTest, public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override { start(test_page("<p>start</p>")); }

  // A page whose first own script is `script`, under the policy that forbids the scheme for the
  // message transport.
  void visit(const std::string& path, std::string_view script) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (GetParam() == Transport::Message) headers.emplace_back("Content-Security-Policy", kNoIpcSchemePolicy);
    server().add(path, test_page("<script>" + std::string(script) + "</script>"), "text/html", headers);
    app().webview("main")->load(server().url(path));
    ASSERT_TRUE(wait_for_load());
  }

  // Page code: a byte reply through the page's invoke, and what it arrived as: an ArrayBuffer over
  // the scheme, an array in a message.
  std::string byte_reply() {
    unsigned id = bridge_of(app()).services().channels.queue->push("main", Bytes{1, 2, 255});
    return "const bytes = await " + fetch_data_call(id) +
           ";"
           "const arrived = [bytes instanceof ArrayBuffer ? 'buffer' : Array.isArray(bytes) ? 'array' : "
           "typeof bytes,"
           " Array.from(bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : bytes)];";
  }

  Json expected_byte_reply() const {
    return Json::array({GetParam() == Transport::Scheme ? "buffer" : "array", {1, 2, 255}});
  }
};

// What the transports read from the page's globals, replaced by the page after the bridge was
// installed. Each call is answered as on an untouched page.
TEST_P(PageCode, ReplacedGlobalsNeitherHangNorRedirectACall) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"body readers that throw",
       "for (const reader of ['json', 'text', 'arrayBuffer'])"
       "  Response.prototype[reader] = function () { throw new TypeError('page reader'); };"},
      {"a json() that returns no promise", "Response.prototype.json = function () { return 42; };"},
      {"a header lookup that throws",
       "Headers.prototype.get = function () { throw new TypeError('page headers'); };"},
      {"response headers that throw",
       "Object.defineProperty(Response.prototype, 'headers', {get() { throw new TypeError('page headers'); "
       "}});"},
      {"a fetch that never settles", "window.fetch = () => new Promise(() => {});"},
      {"an encoding that names another command",
       "const original = window.encodeURIComponent;"
       "window.encodeURIComponent = (text) => original(String(text).replace('join', 'dirname'));"},
      {"a JSON writer that writes another body",
       "const original = JSON.stringify;"
       "JSON.stringify = function (value, ...rest) {"
       "  return original.call(JSON, value && value.paths ? {paths: ['/forged']} : value, ...rest); };"},
      // The page's own wrapper hands back a filled copy and leaves the array it was given as it was.
      {"random values returned, not filled in",
       "const fill = crypto.getRandomValues.bind(crypto);"
       "crypto.getRandomValues = (array) => fill(new array.constructor(array.length));"
       "Crypto.prototype.getRandomValues = function (array) { return array.slice(); };"},
  };
  const auto calls = [&] {
    return "const shell = window.__SHELL_INTERNALS__;"
           "const before = shell.callbacks.size;"
           "const joined = await shell.invoke('plugin:path|join', {paths: ['/a', 'b']});" +
           byte_reply() +
           "let refused = 'no error';"
           "try { await shell.invoke('plugin:tray|new'); } catch (error) { refused = String(error); }"
           "return [joined, arrived, refused, shell.callbacks.size - before];";
  };
  int page = 0;
  for (const auto& c : cases) {
    visit("/replaced-" + std::to_string(++page), c.script);
    auto result = run_js(calls());
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({"/a/b", expected_byte_reply(), "plugin tray not found", 0}))
        << c.name;
  }
}

// A registry that reports every id as taken cannot be given a fresh one: the call fails at once
// instead of the page's thread drawing for good.
TEST_P(PageCode, ARegistryThatHasEveryIdFailsTheCall) {
  visit("/every-id-taken", "");
  auto result = run_js(
      "const shell = window.__SHELL_INTERNALS__;"
      "const has = Map.prototype.has;"
      "Map.prototype.has = function (key) { return this === shell.callbacks || has.call(this, key); };"
      "let outcome = 'answered';"
      "try { await shell.invoke('plugin:app|version'); } catch (error) { outcome = String(error); }"
      // Only the second id finds none: the call fails, and leaves no entry of its first.
      "const before = shell.callbacks.size;"
      "Map.prototype.has = function (key) {"
      "  return (this === shell.callbacks && this.size > before) || has.call(this, key); };"
      "let second = 'answered';"
      "try { await shell.invoke('plugin:app|version'); } catch (error) { second = String(error); }"
      "Map.prototype.has = has;"
      "const left = shell.callbacks.size - before;"
      "return [outcome, await shell.invoke('plugin:app|version'), second, left];");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::array({"Error: No free callback id: every id drawn is taken", "2.3.0",
                                       "Error: No free callback id: every id drawn is taken", 0}));
}

// Calls in shapes the protocol does not expect, one after another in one document: each gets the
// same answer on both transports, and none moves the page off the transport it had.
TEST_P(PageCode, OddCallsGetOneAnswerOnBothTransports) {
  struct Case {
    const char* name;
    const char* call;  // page code whose value is the outcome
    const char* expected;
  };
  const std::string refused_header =
      "(async (headers) => {"
      "  let engine; try { new Headers(headers); } catch (error) { engine = String(error); }"
      "  try { await shell.invoke('plugin:path|join', {paths: ['/a', 'b']}, {headers}); return 'sent'; }"
      "  catch (error) { return [String(error) === engine, String(error).split(':')[0]]; }"
      "})";
  const std::string bad_name = refused_header + "({'Bad Name': 'x'})";
  const std::string bad_value = refused_header + "({'X-Name': '\\u20ac'})";
  const Case cases[] = {
      {"a number as command key", "shell.invoke(123)", R"("Command 123 not found")"},
      {"no command key", "shell.invoke(undefined)", R"("Command undefined not found")"},
      {"an object with toString as command key",
       "shell.invoke({toString: () => 'plugin:path|join'}, {paths: ['/a', 'b']})", R"("/a/b")"},
      {"a command key whose text changes from read to read",
       "(() => { let reads = 0; return shell.invoke({toString: () => (reads++ ? 'plugin:tray|new' : "
       "'plugin:path|join')}, {paths: ['/a', 'b']}); })()",
       R"("/a/b")"},
      {"options under a toJSON that returns text",
       "(async () => { Object.prototype.toJSON = function () { return 'replaced'; };"
       " try { return await shell.invoke('plugin:path|join', {paths: ['/a', 'b']}, {headers: {'X-Note': "
       "'n'}}); }"
       " finally { delete Object.prototype.toJSON; } })()",
       // The payload's own text is replaced too, on both transports alike.
       R"("invalid args `paths` for command `join`: command join missing required key paths")"},
      {"a header name with a space", bad_name.c_str(), R"([true, "TypeError"])"},
      {"a header value outside Latin-1", bad_value.c_str(), R"([true, "TypeError"])"},
      {"a byte array", "shell.invoke('plugin:app|version', [0, 1, 255])", R"("2.3.0")"},
      {"a value above 255 in a byte array", "shell.invoke('plugin:app|version', [1, 2, 300])",
       R"("RangeError: The call cannot be sent: the value at index 2 of its byte payload is not an integer from 0 to 255")"},
      {"a fraction in a byte array", "shell.invoke('plugin:app|version', [1.5])",
       R"("RangeError: The call cannot be sent: the value at index 0 of its byte payload is not an integer from 0 to 255")"},
      {"a cyclic array",
       "(() => { const list = [1]; list.push(list); return shell.invoke('plugin:app|version', list); })()",
       R"("RangeError: The call cannot be sent: the value at index 1 of its byte payload is not an integer from 0 to 255")"},
  };
  visit("/odd-calls", "");
  for (const auto& c : cases) {
    auto result = run_js(
        "const shell = window.__SHELL_INTERNALS__;"
        "const before = shell.callbacks.size;"
        "let outcome;"
        "try { outcome = await " +
        std::string(c.call) + "; } catch (error) { outcome = String(error); }" + byte_reply() +
        "return [outcome, arrived, shell.callbacks.size - before];");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({Json::parse(c.expected), expected_byte_reply(), 0})) << c.name;
  }
  // No call went unanswered, so nothing was reported either but the one switch to messages.
  auto console = run_js("return window.__console.map((entry) => entry.text.split(' TypeError')[0]);");
  EXPECT_EQ(console.value,
            GetParam() == Transport::Scheme
                ? Json::array()
                : Json::array({"IPC custom protocol failed, Shell will now use the postMessage "
                               "interface instead"}));
}

INSTANTIATE_TEST_SUITE_P(Transports, PageCode, ::testing::Values(Transport::Scheme, Transport::Message),
                         [](const auto& info) {
                           return info.param == Transport::Scheme ? "scheme" : "message";
                         });

}  // namespace
}  // namespace veltrane::testing
