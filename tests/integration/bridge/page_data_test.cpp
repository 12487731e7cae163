// What the page's values and the shell's records look like on arrival: key order, "__proto__"
// members, calls that fail while encoding, header values, and the reports of broken messages.
#include "../harness.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {

namespace {

enum class Transport { Scheme, Message };

std::string name_of(Transport transport) {
  return transport == Transport::Scheme ? "scheme" : "message";
}

// The page's helpers: `listen(event, target)` records every envelope it receives as JSON text in
// `texts[event]`; `heard(event, count)` waits for that many and answers them.
constexpr std::string_view kListenerPage = R"(<script>
window.texts = {};
const shell = () => window.__SHELL_INTERNALS__;
window.listen = async (event, target) => {
  const handler = shell().transformCallback((envelope) => {
    (texts[event] = texts[event] || []).push(JSON.stringify(envelope));
    envelopes.push(envelope);
  });
  const id = await shell().invoke('plugin:event|listen', {event, target, handler});
  return {id, handler};
};
window.envelopes = [];
window.heard = async (event, count = 1) => {
  await __until(() => (texts[event] || []).length >= count);
  return texts[event];
};
</script>)";

// Every case runs once per transport.
class PageData : public ShellTest, public ::testing::WithParamInterface<Transport> {
 protected:
  // The page at "/", or the same page under a policy that forbids fetching the "ipc" scheme.
  void open() {
    const Transport transport = GetParam();
    const std::string page = test_page(std::string(kListenerPage) + "<p>page data</p>");
    start(page);
    if (transport == Transport::Message) {
      server().add("/no-ipc-scheme", page, "text/html",
                   {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
      app().webview("main")->load(server().url("/no-ipc-scheme"));
      ASSERT_TRUE(wait_for_load());
      // The first call finds the scheme refused; from then on every call of the page is a message.
      ASSERT_EQ(invoke("plugin:app|version").value, "2.3.0");
      auto warned = run_js(
          "return window.__console.filter((entry) => entry.text.startsWith('IPC custom protocol "
          "failed')).length;");
      ASSERT_EQ(warned.value, 1);
    }
  }

  unsigned queue(ChannelPayload payload) {
    return bridge_of(app()).services().channels.queue->push("main", std::move(payload));
  }
};

TEST_P(PageData, RecordsAndPageValuesKeepTheirKeyOrder) {
  open();
  auto result = run_js(R"(
    const shell = window.__SHELL_INTERNALS__;
    const rid = await shell.invoke('plugin:image|new', {rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1});
    const size = JSON.stringify(await shell.invoke('plugin:image|size', {rid}));
    const {id, handler} = await listen('order', {kind: 'Window', label: 'main'});
    const stored = JSON.stringify(window['__internal_unstable_listeners_object_id__'].order[id]);
    const payload = {z: 1, a: {y: [{d: 1, c: 2}], b: null}, m: 'text'};
    await shell.invoke('plugin:event|emit', {event: 'order', payload});
    await shell.invoke('plugin:event|emit_to', {target: {kind: 'AnyLabel', label: 'main'}, event: 'order', payload});
    const envelopes = await heard('order', 2);
    return [size, stored.replace(`"handlerId":${handler}`, '"handlerId":HANDLER'),
            envelopes.map((text) => text.replace(`"id":${id}`, '"id":ID')), JSON.stringify(shell.metadata)];
  )");
  ASSERT_TRUE(result.ok) << result.error;
  const std::string envelope =
      R"({"event":"order","payload":{"z":1,"a":{"y":[{"d":1,"c":2}],"b":null},"m":"text"},"id":ID})";
  EXPECT_EQ(result.value, Json::array({
                              R"({"width":2,"height":1})",
                              R"({"target":{"kind":"Window","label":"main"},"handlerId":HANDLER})",
                              {envelope, envelope},
                              R"({"currentWindow":{"label":"main"},"currentWebview":{"label":"main"}})",
                          }));
}

TEST_P(PageData, ProtoMembersArriveAsData) {
  const std::string text = R"({"__proto__":{"polluted":true},"x":[{"__proto__":[]}]})";
  open();
  unsigned data = queue(JsonText{text});
  // What the page reads from a value: own keys, whether a prototype was replaced, and its text.
  auto result = run_js(R"(
    const shell = window.__SHELL_INTERNALS__;
    const look = (value) => [Object.keys(value), Object.getPrototypeOf(value) === Object.prototype,
                             Object.getPrototypeOf(value.x[0]) === Object.prototype, JSON.stringify(value)];
    await listen('proto', {kind: 'Any'});
    await shell.invoke('plugin:event|emit', {event: 'proto', payload: JSON.parse()" +
                       Json(text).dump() + R"()});
    await heard('proto');
    const reply = await )" +
                       fetch_data_call(data) + R"(;
    return [look(envelopes[0].payload), look(reply), ({}).polluted === undefined];
  )");
  ASSERT_TRUE(result.ok) << result.error;
  const Json seen = Json::array({Json::array({"__proto__", "x"}), true, true, text});
  EXPECT_EQ(result.value, Json::array({seen, seen, true}));
}

// The page's listeners have heard an emission by the time its answer arrives, also with many
// emissions in flight and with listeners whose ids travel as one run.
TEST_P(PageData, AnEmissionIsHeardBeforeItIsAnswered) {
  open();
  auto result = run_js(R"(
    const shell = window.__SHELL_INTERNALS__;
    const single = (await listen('heard-first', {kind: 'Any'})).id;
    const row = [];
    for (let i = 0; i < 3; i++) row.push((await listen('heard-first-row', {kind: 'Any'})).id);
    const count = (event) => (texts[event] || []).length;
    const seen = [];
    const answers = [];
    for (let k = 0; k < 20; k++) {
      const event = k % 2 ? 'heard-first-row' : 'heard-first';
      const call = k % 4 < 2 ? shell.invoke('plugin:event|emit', {event, payload: k})
                             : shell.invoke('plugin:event|emit_to', {target: {kind: 'Any'}, event, payload: k});
      answers.push(call.then(() => seen.push([k, count('heard-first'), count('heard-first-row')])));
    }
    await Promise.all(answers);
    return [row[2] - row[0], seen];
  )");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.value[0], 2) << "the row's ids are consecutive";
  for (const auto& answered : result.value[1]) {
    const int k = answered[0];
    EXPECT_GE(answered[1].get<int>(), k / 2 + 1) << "emission " << k;
    EXPECT_GE(answered[2].get<int>(), 3 * ((k + 1) / 2)) << "emission " << k;
  }
}

TEST_P(PageData, CallsThatFailWhileEncodingLeaveNoCallbacks) {
  struct Case {
    const char* name;
    const char* call;
    const char* error;  // the start of the error's text
  };
  const Case cases[] = {
      {"BigInt payload", "shell.invoke('plugin:app|version', {n: 1n})", "TypeError"},
      {"cyclic payload", "shell.invoke('plugin:app|version', cyclic)", "TypeError"},
      {"lone surrogate in the command", "shell.invoke('plugin:app|\\ud800')", "URIError"},
      // A key that failed is checked again: what is kept of a key is kept only once it was sent.
      {"lone surrogate in the command, again", "shell.invoke('plugin:app|\\ud800')", "URIError"},
      {"lone surrogate in the payload", "shell.invoke('plugin:path|join', {paths: ['/a', 'b\\ud800']})",
       GetParam() == Transport::Scheme ? "parse error at line 1, column 24" : "TypeError"},
  };
  open();
  for (const auto& c : cases) {
    auto result = run_js(std::string(R"(
      const shell = window.__SHELL_INTERNALS__;
      const cyclic = {}; cyclic.self = cyclic;
      const before = shell.callbacks.size;
      let error = 'no error';
      try { await )") + c.call +
                         R"(; } catch (e) { error = String(e); }
      return [error.split(':')[0], shell.callbacks.size - before];
    )");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({c.error, 0})) << c.name;
  }
  // The page still works after each of them.
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
}

// A call without a payload sends an empty object of its own: every hook of the page's that writing
// one runs sees a fresh empty object, as for a call that passes `{}`, and what a hook answers is sent.
TEST_P(PageData, ACallWithoutAPayloadRunsThePagesHooksAsAnEmptyObjectDoes) {
  struct Case {
    const char* name;
    const char* hook;  // installs the hook; calls `seen(this or the tested value)` each time it runs
  };
  const Case cases[] = {
      {"toJSON getter on Object.prototype",
       "Object.defineProperty(Object.prototype, 'toJSON', {configurable: true, get() { seen(this); }})"},
      {"__SHELL_TO_IPC_KEY__ on Object.prototype",
       "Object.defineProperty(Object.prototype, '__SHELL_TO_IPC_KEY__', {configurable: true,"
       " get() { seen(this); }})"},
      {"Symbol.hasInstance of Map",
       "Object.defineProperty(Map, Symbol.hasInstance, {configurable: true, value(v) { seen(v); return false; }})"},
      {"Symbol.hasInstance of ArrayBuffer",
       "Object.defineProperty(ArrayBuffer, Symbol.hasInstance, {configurable: true,"
       " value(v) { seen(v); return false; }})"},
      {"Symbol.hasInstance of the typed arrays' constructor",
       "Object.defineProperty(Object.getPrototypeOf(Uint8Array), Symbol.hasInstance, {configurable: true,"
       " value(v) { seen(v); return false; }})"},
      {"a prototype of Uint8Array's own",
       "Object.setPrototypeOf(Uint8Array, Object.create(Object.getPrototypeOf(Uint8Array),"
       " {[Symbol.hasInstance]: {value(v) { seen(v); return false; }}}))"},
  };
  open();
  for (const auto& c : cases) {
    auto result = run_js(std::string(R"(
      const shell = window.__SHELL_INTERNALS__;
      const records = [];
      let objects = new Set();
      const seen = (value) => {
        if (typeof value !== 'object' || value === null) return;
        records.push([Object.keys(value).length, Object.getPrototypeOf(value) === Object.prototype]);
        objects.add(value);
      };
      const uninstall = ((saved) => () => {
        delete Object.prototype.toJSON; delete Object.prototype.__SHELL_TO_IPC_KEY__;
        for (const C of [Map, ArrayBuffer, Object.getPrototypeOf(Uint8Array)]) delete C[Symbol.hasInstance];
        Object.setPrototypeOf(Uint8Array, saved);
      })(Object.getPrototypeOf(Uint8Array));
      const writes = [];
      try {
        )") + c.hook + R"(;
        for (const call of [() => shell.invoke('plugin:app|version'), () => shell.invoke('plugin:app|version', {})]) {
          records.length = 0;
          objects = new Set();
          await call();
          writes.push([records.slice(), objects.size]);
        }
      } finally {
        uninstall();
      }
      return writes;
    )");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    ASSERT_EQ(result.value.size(), 2u) << c.name;
    EXPECT_EQ(result.value[0], result.value[1]) << c.name;
    EXPECT_FALSE(result.value[0][0].empty()) << c.name;
  }
  // A toJSON of the page's writes the body of a call that gives none.
  auto written = run_js(R"(
    Object.prototype.toJSON = function () { return {path: '/from/the/hook.txt'}; };
    try { return await window.__SHELL_INTERNALS__.invoke('plugin:path|basename'); }
    finally { delete Object.prototype.toJSON; }
  )");
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.value, "hook.txt");
}

TEST_P(PageData, HeaderValuesTravelAsTextOnBothTransports) {
  open();
  unsigned data = queue(JsonText{R"({"fetched":true})"});
  auto result = run_js(
      "return await window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null,"
      " {headers: {'Shell-Channel-Id': " +
      std::to_string(data) + "}});");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::parse(R"({"fetched":true})"));
  auto console = run_js("return window.__console.filter((entry) => entry.level === 'error');");
  EXPECT_EQ(console.value, Json::array());
}

using SchemeFallback = ShellTest;

// The call that finds the scheme refused goes again as a message, which encodes its payload
// afresh: one that only the message path cannot encode fails the call, and the page goes on.
TEST_F(SchemeFallback, AFirstCallThatCannotGoAsAMessageFailsAndLeavesNoCallbacks) {
  struct Case {
    const char* name;
    const char* payload;
  };
  const Case cases[] = {
      // (A cyclic array holds a value that is no byte, which either transport refuses before sending.)
      {"text that can be written once",
       "{toJSON() { if (this.written) throw new TypeError('written twice'); this.written = true;"
       " return {paths: ['/a', 'b']}; }}"},
      {"lone surrogate", "{paths: ['/a', 'b\\udfff']}"},
  };
  const std::string page = test_page("<p>fallback</p>");
  start(page);
  server().add("/no-ipc-scheme", page, "text/html",
               {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
  for (const auto& c : cases) {
    app().webview("main")->load(server().url("/no-ipc-scheme"));
    ASSERT_TRUE(wait_for_load()) << c.name;
    auto result = run_js(std::string(R"(
      const shell = window.__SHELL_INTERNALS__;
      const before = shell.callbacks.size;
      let error = 'no error';
      try { await shell.invoke('plugin:path|join', )") +
                         c.payload + R"(); } catch (e) { error = String(e); }
      const warned = window.__console.filter((entry) => entry.text.startsWith('IPC custom protocol failed'));
      return [error.split(':')[0], shell.callbacks.size - before, warned.length,
              await shell.invoke('plugin:path|join', {paths: ['/after', 'wards']})];
    )");
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.value, Json::array({"TypeError", 0, 1, "/after/wards"})) << c.name;
  }
}

using BrokenScriptMessages = ShellTest;

TEST_F(BrokenScriptMessages, NameTheLineAndColumn) {
  struct Case {
    const char* text;
    const char* console;
  };
  const Case cases[] = {
      {R"({"cmd": )",
       "JSON error: parse error at line 1, column 9: syntax error while parsing value - unexpected "
       "end of input; expected '[', '{', or a literal"},
      {R"({"callback": 1, "error": 2, "payload": {}})",
       "JSON error: missing field `cmd` at line 1, column 42"},
      {"{\"cmd\": \"plugin:app|version\",\n \"callback\": \"1\", \"error\": 2, \"payload\": {}}",
       "JSON error: invalid type: string \"1\", expected u32 at line 2, column 16"},
      {"[]", "JSON error: invalid type: sequence, expected struct Message at line 1, column 2"},
  };
  start(test_page("<p>broken messages</p>"));
  for (const auto& c : cases) {
    auto result =
        run_js("window.__console.length = 0; window.ipc.postMessage(" + Json(c.text).dump() +
               "); await window.__until(() => window.__console.length > 0); return window.__console;");
    ASSERT_TRUE(result.ok) << c.text << ": " << result.error;
    ASSERT_EQ(result.value.size(), 1u) << result.value;
    EXPECT_EQ(result.value[0]["level"], "error") << c.text;
    EXPECT_EQ(result.value[0]["text"], c.console) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, PageData, ::testing::Values(Transport::Scheme, Transport::Message),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
}  // namespace veltrane::testing
