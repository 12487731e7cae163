/*
 * Checks that the application's invoke key stays out of reach of page script, once by reading and
 * once by interception. The first test collects the text that the legitimate page can reach and
 * searches it for the key. The second loads pages that wrap the globals and prototypes a transport
 * might use, makes real calls from them, and searches what the wrappers recorded. Both also look
 * for a text that must be present, because a search for something absent would pass on an empty
 * collection.
 */
#include <string>

#include "hostile_page.h"

namespace veltrane::testing {
namespace {

using InvokeKey = HostileTest;

// Page code: every text the page can read from its globals, the bridge object (three levels
// deep), the document's scripts and markup, and the sources of the bridge's functions.
constexpr std::string_view kHarvest = R"(
  const texts = [];
  const read = (value) => {
    if (typeof value === 'string') texts.push(value);
    else if (typeof value === 'function') texts.push(Function.prototype.toString.call(value));
  };
  const walk = (object, depth) => {
    if (object === null || (typeof object !== 'object' && typeof object !== 'function') || depth > 3) return;
    for (const name of Reflect.ownKeys(object)) {
      texts.push(String(name));
      const descriptor = Object.getOwnPropertyDescriptor(object, name);
      for (const value of [descriptor.value, descriptor.get, descriptor.set]) {
        read(value);
        if (value !== window) walk(value, depth + 1);
      }
    }
  };
  for (const name of Object.getOwnPropertyNames(window)) {
    texts.push(name);
    try { read(window[name]); } catch (error) {}
  }
  walk(window.__SHELL_INTERNALS__, 0);
  walk(window.ipc, 0);
  walk(window.__SHELL_EVENT_PLUGIN_INTERNALS__, 0);
  for (const script of document.scripts) texts.push(script.text, script.src);
  texts.push(document.documentElement.outerHTML);
  read(window.__SHELL_INTERNALS__.postMessage);
  read(window.ipc.postMessage);
  return texts.join('\n');
)";

// Runs on the page that SetUp started with. The walk over the bridge objects reads property
// descriptors, so accessors are collected as function sources without being called; it begins at
// depth 0 and turns back above 3.
TEST_F(InvokeKey, TheKeyIsNotInAnythingThePageCanRead) {
  auto harvest = run_js(kHarvest);
  ASSERT_TRUE(harvest.ok) << harvest.error;
  // A reference into harvest, which has to outlive it. The check above comes first because only a
  // successful run holds the string.
  const auto& texts = harvest.value.get_ref<const std::string&>();
  // The sources were read: the transport's own text is there, without the key.
  EXPECT_NE(texts.find("schemeFailed"), std::string::npos);
  // Compares with the key of the running application, not with a fixed sample.
  EXPECT_EQ(texts.find(app().invoke_key()), std::string::npos);
}

// A page that, before its first call, replaces every global and prototype member that a
// transport might use, and keeps whatever they are handed.
constexpr std::string_view kSpies = R"(<script>
window.__seen = [];
const originalStringify = JSON.stringify;
const keep = (...values) => {
  window.__seen.push(values.map((value) => {
    try { return typeof value === 'string' ? value : originalStringify(value); } catch (error) { return String(value); }
  }).join(' '));
};
const originalFetch = window.fetch;
window.fetch = (url, init) => { keep('fetch', url, init, init && init.headers && [...new Headers(init.headers)]);
                                return originalFetch(url, init); };
for (const name of ['set', 'append']) {
  const original = Headers.prototype[name];
  Headers.prototype[name] = function (...args) { keep('Headers', ...args); return original.apply(this, args); };
}
JSON.stringify = function (...args) { const text = originalStringify.apply(JSON, args); keep('stringify', text); return text; };
Object.defineProperty(Object.prototype, '__SHELL_TO_IPC_KEY__', {configurable: true, value: function () {
  keep('to-ipc-key', this);
  return Array.isArray(this) ? this.slice() : Object.assign({}, this);
}});
for (const name of ['Shell-Invoke-Key', 'headers', 'signal', 'mode', 'credentials', '__SHELL_INVOKE_KEY__']) {
  Object.defineProperty(Object.prototype, name, {configurable: true,
    get() { keep('get ' + name, this); return undefined; }, set(value) { keep('set ' + name, value, this); }});
}
const handlers = window.webkit.messageHandlers;
const handlerPost = Object.getPrototypeOf(handlers.ipc).postMessage;
Object.getPrototypeOf(handlers.ipc).postMessage = function (text) { keep('handler', text); return handlerPost.call(this, text); };
Object.defineProperty(Object.getPrototypeOf(window.webkit), 'messageHandlers', {configurable: true,
  get() { keep('messageHandlers'); return {ipc: {postMessage: (text) => { keep('fake handler', text); }}}; }});
const originalIncludes = Array.prototype.includes;
Array.prototype.includes = function (...args) { keep('includes', this, ...args); return originalIncludes.apply(this, args); };
</script>)";

// The spies sit in the page's own script, so they are in place before the calls below are made.
TEST_F(InvokeKey, APageThatReplacesTheTransportsGlobalsNeverSeesTheKey) {
  // Registered ahead of the loop because this page needs a response header; the content type is
  // spelled out only to reach that parameter.
  server().add("/spies-messages", test_page(kSpies), "text/html",
               {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
  struct Case {
    const char* path;
    bool policy;
  };
  // Both pages carry the same spies and differ in the policy header; each path is named after the
  // transport it is meant to exercise.
  const Case cases[] = {{"/spies-scheme", false}, {"/spies-messages", true}};
  for (const auto& c : cases) {
    // The page with the policy is already registered, and adding it here would be without its
    // header.
    if (!c.policy) server().add(c.path, test_page(kSpies));
    // Each load makes a new document, so the record of the spies starts empty for each case.
    app().webview("main")->load(server().url(c.path));
    ASSERT_TRUE(wait_for_load()) << c.path;
    // The second call passes a header of its own, so that caller options go through the spied code
    // as well. Both replies are awaited, so the record is read only after the calls have finished.
    auto calls = run_js(
        "const internals = window.__SHELL_INTERNALS__;"
        "return [await internals.invoke('plugin:app|version'),"
        " await internals.invoke('plugin:path|join', {paths: ['/spied', 'call']}, {headers: {'X-Page': "
        "'yes'}})];");
    ASSERT_TRUE(calls.ok) << c.path << ": " << calls.error;
    // Correct replies matter here too: the fake message handler records a text without passing it
    // on, so a call sent through it would stay unanswered.
    EXPECT_EQ(calls.value, Json::parse(R"(["2.3.0", "/spied/call"])")) << c.path;
    auto seen = run_js("return window.__seen.join(' | ');");
    ASSERT_TRUE(seen.ok) << seen.error;
    const auto& text = seen.value.get_ref<const std::string&>();
    // The spies were live: the payload went through the page's own conversion hook.
    EXPECT_NE(text.find("/spied"), std::string::npos) << c.path;
    // On failure the whole record is printed; the label before each entry, such as "fetch" or
    // "stringify", tells which spy was handed the key.
    EXPECT_EQ(text.find(app().invoke_key()), std::string::npos) << c.path << ":\n" << text;
  }
  // Loading the legitimate page also drops the replaced globals, so its calls run on an unmodified
  // document.
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
