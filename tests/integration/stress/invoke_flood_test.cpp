#include <cstdlib>
#include <iostream>
#include <string>

#include "stress_page.h"

namespace veltrane::testing {
namespace {

// Enough calls in flight that random callback ids would repeat now and then (two ids for each
// call out of 2^32); VELTRANE_STRESS_FULL=1 runs 100,000, where a repeat is all but certain.
int flood_calls() {
  const char* full = std::getenv("VELTRANE_STRESS_FULL");
  return full && std::string(full) == "1" ? 100'000 : 20'000;
}

using InvokeFlood = StressTest;

// Page code: `count` joins in flight at once, each naming its own element, then what came back.
// A second answer for a call would find no callback and show as a console warning.
constexpr std::string_view kFlood = R"(
  const internals = window.__SHELL_INTERNALS__;
  const count = COUNT;
  const started = performance.now();
  const calls = [];
  for (let i = 0; i < count; i++) calls.push(internals.invoke('plugin:path|join', {paths: ['/flood', `call-${i}`]}));
  const inFlight = internals.callbacks.size;
  const results = await Promise.allSettled(calls);
  const elapsed = performance.now() - started;
  const wrong = [];
  results.forEach((result, i) => {
    if (result.status !== 'fulfilled' || result.value !== `/flood/call-${i}`)
      wrong.push([i, result.status, String(result.value ?? result.reason)]);
  });
  await new Promise((resolve) => setTimeout(resolve, 500));
  return {inFlight, wrong: wrong.length, firstWrong: wrong.slice(0, 3), left: internals.callbacks.size,
          console: window.__console.slice(0, 3), consoleCount: window.__console.length, elapsed};
)";

std::string flood_script(int calls) {
  std::string script(kFlood);
  script.replace(script.find("COUNT"), 5, std::to_string(calls));
  return script;
}

TEST_F(InvokeFlood, CallsInFlightHaveTheirOwnIdsAndAreEachAnsweredOnceOnBothTransports) {
  const int calls = flood_calls();
  struct Case {
    const char* name;
    Transport transport;
    int ipc_fetches;  // of the flood itself: one a call on the scheme, none once it has failed
  };
  const Case cases[] = {{"scheme", Transport::Scheme, calls}, {"message", Transport::Message, 0}};
  for (const auto& c : cases) {
    open(c.transport);
    // One call first, so the message page has given up the scheme before the flood starts;
    // then only the flood's own console output is kept.
    ASSERT_EQ(invoke("plugin:path|join", Json{{"paths", {"/a", "b"}}}).value, "/a/b") << c.name;
    ASSERT_TRUE(run_js("window.__console.length = 0; return null;").ok);
    SchemeRequests sends(app().webview("main")->native_handle());
    start_job(flood_script(calls));
    // A bound for a hang, not a speed requirement: generous for a loaded machine.
    auto result = finish_job(std::chrono::minutes(3) * (calls / 10'000));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    const Json& report = result.value;
    // Every callback registered under an id of its own.
    EXPECT_EQ(report["inFlight"], 2 * calls) << c.name;
    EXPECT_EQ(report["wrong"], 0) << c.name << ": " << report["firstWrong"];
    EXPECT_EQ(report["left"], 0) << c.name;
    EXPECT_EQ(report["consoleCount"], 0) << c.name << ": " << report["console"];
    EXPECT_EQ(sends.count(), c.ipc_fetches) << c.name;
    std::cout << c.name << " transport: " << calls << " calls in flight answered in "
              << report["elapsed"].get<double>() << " ms\n";
    TearDown();
  }
}

}  // namespace
}  // namespace veltrane::testing
