#pragma once

#include <string>
#include <string_view>

#include "../harness.h"
#include "bridge/bridge.h"
#include "shell/application.h"

namespace veltrane::testing {

// First script of the test pages: keeps every console warning and error in window.__console,
// so a test can read what the bridge reported; __until(condition) resolves once the condition
// holds and rejects after a generous deadline, scaled as the harness's are (__deadlineScale).
inline constexpr std::string_view kConsoleSpy = R"(<script>
window.__console = [];
for (const level of ['warn', 'error']) {
  const original = console[level].bind(console);
  console[level] = (...args) => {
    window.__console.push({ level, text: args.map(String).join(' ') });
    original(...args);
  };
}
window.__until = (condition, limit = 10000) => new Promise((resolve, reject) => {
  limit *= window.__deadlineScale || 1;
  const started = Date.now();
  const check = () => {
    if (condition()) resolve(true);
    else if (Date.now() - started > limit) reject('condition not reached');
    else setTimeout(check, 10);
  };
  check();
});
</script>)";

// A page made of the console spy and `body`.
inline std::string test_page(std::string_view body) {
  return "<!doctype html><html><head><meta charset=utf-8><script>window.__deadlineScale = " +
         std::to_string(deadline_scale()) + ";</script>" + std::string(kConsoleSpy) + "</head><body>" +
         std::string(body) + "</body></html>";
}

// Forbids the page's fetch of the "ipc" scheme, so the transport has to fall back to messages.
inline constexpr std::string_view kNoIpcSchemePolicy = "connect-src 'self'";

inline Bridge& bridge_of(Application& app) {
  return dynamic_cast<Bridge&>(app.hooks());
}

// Page code: the channel-data fetch of `data_id`, through the page's own invoke.
inline std::string fetch_data_call(unsigned data_id) {
  return "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, {headers: "
         "{'Shell-Channel-Id': '" +
         std::to_string(data_id) + "'}})";
}

}  // namespace veltrane::testing
