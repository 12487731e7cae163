#include <string>

#include "hostile_page.h"

namespace veltrane::testing {
namespace {

using CrossOriginFrame = HostileTest;

// The frame, from another port: what it can see, and what it posts to the web view's message
// handler, which it can reach. The parent hands it two callback ids of its own.
constexpr std::string_view kFrame = R"(<!doctype html><script>
window.addEventListener('message', (event) => {
  const {ok, failed} = JSON.parse(event.data);
  const report = {internals: typeof window.__SHELL_INTERNALS__, isShell: typeof window.isShell, ipc: typeof window.ipc};
  try { report.parent = typeof window.parent.__SHELL_INTERNALS__; } catch (error) { report.parent = error.name; }
  try { report.parentInvoke = typeof window.top.__SHELL_INTERNALS__.invoke; } catch (error) { report.parentInvoke = error.name; }
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
  report.handler = typeof handler;
  if (handler) {
    handler.postMessage('{"cmd": broken');
    for (const key of ['', 'guessed-key-of-20-ch', null])
      handler.postMessage(JSON.stringify({cmd: 'plugin:app|version', callback: ok, error: failed, payload: {},
                                          __SHELL_INVOKE_KEY__: key}));
  }
  window.parent.postMessage(JSON.stringify(report), '*');
});
</script>)";

TEST_F(CrossOriginFrame, AFrameFromAnotherOriginHasNoBridgeNoParentAndNoVoice) {
  PageServer other;
  other.add("/frame", std::string(kFrame));
  visit("/with-frame", test_page("<iframe src='" + other.url("/frame") + "'></iframe>"));
  auto result = run_js(
      "const internals = window.__SHELL_INTERNALS__;"
      "window.__answered = [];"
      "const ok = internals.transformCallback((value) => window.__answered.push(['ok', value]));"
      "const failed = internals.transformCallback((value) => window.__answered.push(['error', value]));"
      "let report = null;"
      "window.addEventListener('message', (event) => { report = JSON.parse(event.data); });"
      "const frame = document.querySelector('iframe');"
      "await window.__until(() => frame.contentWindow && frame.contentDocument === null);"
      "await new Promise((resolve) => setTimeout(resolve, 200));"
      "frame.contentWindow.postMessage(JSON.stringify({ok, failed}), '*');"
      "await window.__until(() => report !== null);"
      "await new Promise((resolve) => setTimeout(resolve, 1000));"
      "return [report, window.__answered, window.__console.map((entry) =>"
      " [entry.level, entry.text.startsWith('JSON error: ')])];");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value[0],
            Json::parse(R"({"internals": "undefined", "isShell": "undefined", "ipc": "undefined",
      "parent": "SecurityError", "parentInvoke": "SecurityError", "handler": "object"})"));
  // Posts from the frame are judged as the web view's own document, so only the key keeps them
  // out: the malformed one is reported on the console, those with wrong keys are dropped.
  EXPECT_EQ(result.value[1], Json::array());
  EXPECT_EQ(result.value[2], Json::parse(R"([["error", true], ["error", true]])"));
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
