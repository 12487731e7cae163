#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace veltrane::testing {

// A page with a small listener library: `listenAs(tag, event, target)` registers a listener the
// way a page's event library does (transformCallback, then "listen") and records every envelope
// it receives under `tag` in `heard`; `settle(marker)` emits "sync" with the marker and waits
// until its own listener heard it, so every delivery started before has reached the page.
inline std::string event_page() {
  return R"html(<!doctype html><title>events</title><script>
window.heard = [];
const waiters = {};
const shell = () => window.__SHELL_INTERNALS__;
window.listenAs = async (tag, event, target) => {
  const handler = shell().transformCallback((envelope) => heard.push({tag, envelope}));
  return await shell().invoke('plugin:event|listen', {event, target, handler});
};
window.heardFor = (event, marker) => heard
  .filter((h) => h.envelope.event === event && h.envelope.payload && h.envelope.payload.marker === marker);
let syncing = null;
window.settle = async (marker) => {
  if (syncing === null) {
    const handler = shell().transformCallback((envelope) => {
      const resolve = waiters[envelope.payload];
      if (resolve) resolve();
    });
    syncing = shell().invoke('plugin:event|listen', {event: 'sync', target: {kind: 'Any'}, handler});
  }
  await syncing;
  const heardIt = new Promise((resolve) => { waiters[marker] = resolve; });
  await shell().invoke('plugin:event|emit', {event: 'sync', payload: marker});
  await heardIt;
};
</script><p>events</p>)html";
}

// The targets of `listen_everywhere`, each with its tag.
inline const Json& listener_targets() {
  static const Json targets = Json::parse(R"([
    ["Any", {"kind": "Any"}],
    ["App", {"kind": "App"}],
    ["Window/main", {"kind": "Window", "label": "main"}],
    ["Window/other", {"kind": "Window", "label": "other"}],
    ["AnyLabel/main", {"kind": "AnyLabel", "label": "main"}],
    ["Webview/main", {"kind": "Webview", "label": "main"}],
    ["WebviewWindow/main", {"kind": "WebviewWindow", "label": "main"}]
  ])");
  return targets;
}

class EventPageTest : public ShellTest {
 protected:
  // Registers one listener per target of listener_targets() for each event; answers the ids in
  // registration order.
  std::vector<std::uint32_t> listen_everywhere(const std::vector<std::string>& events) {
    auto result =
        run_js("const targets = " + listener_targets().dump() + "; const events = " + Json(events).dump() +
               "; const ids = [];"
               " for (const event of events) for (const [tag, target] of targets)"
               "   ids.push(await listenAs(tag, event, target));"
               " return ids;");
    EXPECT_TRUE(result.ok) << result.error;
    return result.ok ? result.value.get<std::vector<std::uint32_t>>() : std::vector<std::uint32_t>{};
  }

  // The tags of the listeners of `event` that heard the emission marked `marker`, sorted.
  Json reached(const std::string& event, const std::string& marker) {
    auto result = run_js("await settle(" + Json(marker).dump() + "); return heardFor(" + Json(event).dump() +
                         ", " + Json(marker).dump() + ").map((h) => h.tag).sort();");
    EXPECT_TRUE(result.ok) << result.error;
    return result.value;
  }
};

}  // namespace veltrane::testing
