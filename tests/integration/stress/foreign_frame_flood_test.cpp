#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "stress_page.h"

namespace veltrane::testing {
namespace {

// A frame from another loopback port, without the bridge and without the key: told how many, it
// sends that many wrong-key requests to the "ipc" scheme (so many at a time), then posts
// megabyte-sized wrong-key messages that are no JSON, and reports how its requests ended.
constexpr std::string_view kFloodingFrame = R"(<!doctype html><script>
window.addEventListener('message', async (event) => {
  const {count, parallel, messages} = JSON.parse(event.data);
  const outcome = {failed: 0, answered: 0, errors: []};
  const send = () => fetch('ipc://localhost/plugin%3Aapp%7Cversion', {method: 'POST', body: '{}',
      headers: {'Content-Type': 'application/json', 'Shell-Invoke-Key': 'guessed-key-of-20-ch',
                'Shell-Callback': '1', 'Shell-Error': '2'}})
    .then(() => outcome.answered++, (error) => {
      outcome.failed++;
      if (!outcome.errors.includes(error.name)) outcome.errors.push(error.name);
    });
  let sent = 0;
  const sender = async () => { while (sent < count) { sent++; await send(); } };
  await Promise.all(Array.from({length: parallel}, sender));
  const big = '{"cmd":"plugin:app|version","callback":1,"error":2,"payload":"' + 'x'.repeat(1 << 20) +
              '","__SHELL_INVOKE_KEY__":"guessed-key-of-20-ch"';
  for (let i = 0; i < messages; i++) window.webkit.messageHandlers.ipc.postMessage(big);
  window.parent.postMessage(JSON.stringify(outcome), '*');
});
window.parent.postMessage('ready', '*');
</script>)";

// Host page code: one flood of the frame, then one of the page's own calls.
std::string flood(int count) {
  return "const frame = document.querySelector('iframe'); await window.__frameReady;"
         "const report = new Promise((resolve) => window.addEventListener('message', (event) =>"
         " resolve(JSON.parse(event.data)), {once: true}));"
         "frame.contentWindow.postMessage(JSON.stringify({count: " +
         std::to_string(count) +
         ", parallel: 64, messages: 20}), '*');"
         "const outcome = await report;"
         "outcome.version = await window.__SHELL_INTERNALS__.invoke('plugin:app|version');"
         "outcome.console = window.__console.map((entry) => entry.text);"
         "return outcome;";
}

using ForeignFrameFlood = StressTest;

TEST_F(ForeignFrameFlood, FiftyThousandWrongKeyRequestsFailAtOnceAndLeaveTheBridgeWorking) {
  PageServer other;
  other.add("/frame", std::string(kFloodingFrame));
  start(
      test_page("<script>window.__frameReady = new Promise((resolve) => window.addEventListener('message',"
                " (event) => { if (event.data === 'ready') resolve(); }));</script><iframe src='" +
                other.url("/frame") + "'></iframe>"));
  struct Phase {
    const char* name;
    int requests;
  };
  const Phase phases[] = {{"warm-up", 2'000}, {"measured", 50'000}};
  long before = 0;
  for (const auto& phase : phases) {
    ::testing::internal::CaptureStderr();
    start_job(flood(phase.requests));
    auto result = finish_job(std::chrono::seconds(240));
    pump_for(std::chrono::milliseconds(200));
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.ok) << phase.name << ": " << result.error;
    const Json& outcome = result.value;
    // Every request ended, as a failed load that tells the frame nothing.
    EXPECT_EQ(outcome["failed"], phase.requests) << phase.name;
    EXPECT_EQ(outcome["answered"], 0) << phase.name;
    EXPECT_EQ(outcome["errors"], Json::array({"TypeError"})) << phase.name;
    // The page's own call is answered; the frame's messages were dropped unread, so none of them
    // reached the page's console.
    EXPECT_EQ(outcome["version"], "2.3.0") << phase.name;
    EXPECT_EQ(outcome["console"], Json::array()) << phase.name;
    std::istringstream lines(log);
    int about_keys = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.find("invoke key") != std::string::npos) ++about_keys;
    EXPECT_LE(about_keys, 100) << phase.name;
    long rss = resident_kib();
    ASSERT_GT(rss, 0);
    std::cout << phase.name << ": " << phase.requests << " wrong-key requests, " << about_keys
              << " lines about them, VmRSS " << rss << " KiB\n";
    if (before == 0) {
      before = rss;
    } else {
      EXPECT_LE(rss - before, 64 * 1024) << "VmRSS " << before << " KiB before, " << rss << " KiB after";
    }
  }
  // The calls that come after the flood are answered as before.
  EXPECT_EQ(invoke("plugin:path|join", Json{{"paths", {"/after", "flood"}}}).value, "/after/flood");
}

}  // namespace
}  // namespace veltrane::testing
