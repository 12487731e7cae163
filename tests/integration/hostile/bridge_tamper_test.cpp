/*
 * Loads a page whose script tries to replace, delete or shadow members of the page-side bridge,
 * then checks that none gave way. The script works while the page loads and leaves two globals:
 * one maps each attempt to what it raised, the other holds comparisons made after the last
 * attempt. The test reads both with run_js, makes a real call from the same page, and then returns
 * to the legitimate page.
 */
#include <string>

#include "hostile_page.h"

namespace veltrane::testing {
namespace {

using BridgeTamper = HostileTest;

// A page whose first own script attacks the bridge's members; each attempt records whether it
// threw and whether the member is still the original afterwards.
constexpr std::string_view kTamperPage = R"(<script>
'use strict';
const internals = window.__SHELL_INTERNALS__;
const originals = {invoke: internals.invoke, runCallback: internals.runCallback, ipc: internals.ipc,
                   postMessage: internals.postMessage, transformCallback: internals.transformCallback,
                   windowIpc: window.ipc, windowIpcPost: window.ipc.postMessage,
                   deliver: window.__internal_unstable_listeners_function_id__,
                   eventInternals: window.__SHELL_EVENT_PLUGIN_INTERNALS__};
const fake = () => 'hijacked';
const attempts = {
  'defineProperty invoke': () => Object.defineProperty(internals, 'invoke', {value: fake}),
  'accessor on invoke': () => Object.defineProperty(internals, 'invoke', {get: () => fake}),
  'assign invoke': () => { internals.invoke = fake; },
  'delete invoke': () => { delete internals.invoke; },
  'assign runCallback': () => { internals.runCallback = fake; },
  'defineProperty runCallback': () => Object.defineProperty(internals, 'runCallback', {value: fake}),
  'assign ipc': () => { internals.ipc = fake; },
  'assign postMessage': () => { internals.postMessage = fake; },
  'delete postMessage': () => { delete internals.postMessage; },
  'assign transformCallback': () => { internals.transformCallback = fake; },
  'delete window.__SHELL_INTERNALS__': () => { delete window.__SHELL_INTERNALS__; },
  'assign window.__SHELL_INTERNALS__': () => { window.__SHELL_INTERNALS__ = {invoke: fake}; },
  'accessor window.__SHELL_INTERNALS__': () =>
      Object.defineProperty(window, '__SHELL_INTERNALS__', {get: () => ({invoke: fake})}),
  'assign window.ipc': () => { window.ipc = {postMessage: fake}; },
  'assign window.ipc.postMessage': () => { window.ipc.postMessage = fake; },
  'delete window.ipc': () => { delete window.ipc; },
  'assign the delivery function': () => { window.__internal_unstable_listeners_function_id__ = fake; },
  'assign unregisterListener': () => { window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener = fake; },
  'assign isShell': () => { window.isShell = false; },
  'new prototype for the bridge': () => Object.setPrototypeOf(internals, {invoke: fake}),
};
window.__tamper = {};
for (const [name, attempt] of Object.entries(attempts)) {
  let threw = false;
  try { attempt(); } catch (error) { threw = error instanceof TypeError ? 'TypeError' : String(error); }
  window.__tamper[name] = threw;
}
const now = window.__SHELL_INTERNALS__;
window.__intact = [now === internals, now.invoke === originals.invoke, now.runCallback === originals.runCallback,
  now.ipc === originals.ipc, now.postMessage === originals.postMessage,
  now.transformCallback === originals.transformCallback, window.ipc === originals.windowIpc,
  window.ipc.postMessage === originals.windowIpcPost,
  window.__internal_unstable_listeners_function_id__ === originals.deliver,
  window.__SHELL_EVENT_PLUGIN_INTERNALS__ === originals.eventInternals,
  window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener !== fake, window.isShell === true];
</script>)";

// The attempts run in order on the same objects with nothing restored in between, so the final
// comparisons cover their combined effect.
TEST_F(BridgeTamper, RedefiningOrDeletingBridgeMembersFailsAndChangesNothing) {
  visit("/tamper", test_page(kTamperPage));
  // An entry is false when the attempt raised nothing, otherwise "TypeError" or the text of some
  // other error, which fails the comparison below too.
  auto tamper = run_js("return window.__tamper;");
  // A failed run has no outcomes to give, and a loop over none would pass without checking
  // anything.
  ASSERT_TRUE(tamper.ok) << tamper.error;
  // Strict-mode writes to the read-only members throw; a new prototype is allowed but cannot
  // shadow the bridge's own members.
  for (const auto& [name, outcome] : tamper.value.items())
    EXPECT_EQ(outcome, name == "new prototype for the bridge" ? Json(false) : Json("TypeError")) << name;
  // The page's script sets this array in its last statement, so finding it also shows that every
  // attempt was made.
  auto intact = run_js("return window.__intact;");
  ASSERT_TRUE(intact.ok) << intact.error;
  // One entry for each of the twelve comparisons in the page, so the two must change together. The
  // position names the member: a false in second place means that invoke is no longer the function
  // saved before the attempts.
  EXPECT_EQ(intact.value, Json(std::vector<bool>(12, true)));
  // The attacked page's own calls and replies still work.
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
  // Has to come last: it loads another page, and the globals read above go with the old document.
  expect_legitimate_page_served();
}

}  // namespace
}  // namespace veltrane::testing
