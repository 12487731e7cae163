#include <iostream>
#include <string>

#include "stress_page.h"

namespace veltrane::testing {
namespace {

// 1,000 listeners each receive 1,000 emissions: a million deliveries, about a second here.
constexpr int kListeners = 1'000;
constexpr int kEmissions = 1'000;

using EventFanout = StressTest;

// Page code: registers the listeners, emits from the page, and waits until every listener has
// seen every emission (or nothing changed for a while). Each listener keeps its count and the
// sum of the emission numbers it saw, so a lost or doubled delivery shows in either.
constexpr std::string_view kFanout = R"(
  const internals = window.__SHELL_INTERNALS__;
  const listeners = LISTENERS, emissions = EMISSIONS;
  const counts = new Array(listeners).fill(0), sums = new Array(listeners).fill(0);
  let delivered = 0;
  const ids = await Promise.all(Array.from({length: listeners}, (_, i) => internals.invoke('plugin:event|listen', {
    event: 'stress:fanout', target: {kind: 'Any'},
    handler: internals.transformCallback((envelope) => { counts[i]++; sums[i] += envelope.payload.n; delivered++; }),
  })));
  const started = performance.now();
  await Promise.all(Array.from({length: emissions}, (_, n) =>
    internals.invoke('plugin:event|emit', {event: 'stress:fanout', payload: {n}})));
  let last = -1, still = 0;
  while (delivered < listeners * emissions && still < 250) {
    await new Promise((resolve) => setTimeout(resolve, 20));
    still = delivered === last ? still + 1 : 0;
    last = delivered;
  }
  const elapsed = performance.now() - started;
  await new Promise((resolve) => setTimeout(resolve, 300));
  const expectedSum = emissions * (emissions - 1) / 2;
  return {distinctIds: new Set(ids).size, delivered, elapsed,
          wrongCounts: counts.filter((count) => count !== emissions).length,
          wrongSums: sums.filter((sum) => sum !== expectedSum).length,
          consoleCount: window.__console.length};
)";

TEST_F(EventFanout, EveryListenerReceivesEveryEmissionExactlyOnce) {
  open(Transport::Scheme);
  std::string script(kFanout);
  script.replace(script.find("LISTENERS"), 9, std::to_string(kListeners));
  script.replace(script.find("EMISSIONS"), 9, std::to_string(kEmissions));
  start_job(script);
  auto result = finish_job(std::chrono::seconds(120));
  ASSERT_TRUE(result.ok) << result.error;
  const Json& report = result.value;
  EXPECT_EQ(report["distinctIds"], kListeners);
  EXPECT_EQ(report["delivered"], kListeners * kEmissions);
  EXPECT_EQ(report["wrongCounts"], 0);
  EXPECT_EQ(report["wrongSums"], 0);
  EXPECT_EQ(report["consoleCount"], 0);
  std::cout << kListeners << " listeners x " << kEmissions << " emissions: " << report["delivered"]
            << " deliveries in " << report["elapsed"].get<double>() << " ms\n";
}

}  // namespace
}  // namespace veltrane::testing
