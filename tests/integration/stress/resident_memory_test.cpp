#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "stress_page.h"

namespace veltrane::testing {
namespace {

// One call waits for the one before it, about a millisecond a round trip here. So that the run
// stays well under a minute, the calls go in 8 chains side by side; VELTRANE_STRESS_FULL=1 runs
// them as one chain (about 100 s for 100,000 calls).
int chains() {
  const char* full = std::getenv("VELTRANE_STRESS_FULL");
  return full && std::string(full) == "1" ? 1 : 8;
}

// Page code: `count` calls spread over `chains` chains, each call checked against its own answer.
std::string sequential_calls(int count, int chains) {
  return "const internals = window.__SHELL_INTERNALS__; let wrong = 0; const started = performance.now();"
         "const chain = async (first, step, end) => {"
         "  for (let i = first; i < end; i += step) {"
         "    const value = await internals.invoke('plugin:path|join', {paths: ['/rss', `call-${i}`]});"
         "    if (value !== `/rss/call-${i}`) wrong++;"
         "  }"
         "};"
         "await Promise.all(Array.from({length: " +
         std::to_string(chains) + "}, (_, c) => chain(c, " + std::to_string(chains) + ", " +
         std::to_string(count) +
         ")));"
         "return {wrong, elapsed: performance.now() - started, left: internals.callbacks.size};";
}

using ResidentMemory = StressTest;

TEST_F(ResidentMemory, AHundredThousandCallsLeaveResidentMemoryFlat) {
  open(Transport::Scheme);
  struct Phase {
    const char* name;
    int calls;
  };
  const Phase phases[] = {{"warm-up", 10'000}, {"measured", 100'000}};
  long before = 0;
  for (const auto& phase : phases) {
    start_job(sequential_calls(phase.calls, chains()));
    auto result = finish_job(std::chrono::seconds(150));
    ASSERT_TRUE(result.ok) << phase.name << ": " << result.error;
    EXPECT_EQ(result.value["wrong"], 0) << phase.name;
    EXPECT_EQ(result.value["left"], 0) << phase.name;
    pump_for(std::chrono::milliseconds(200));
    long rss = resident_kib();
    ASSERT_GT(rss, 0);
    std::cout << phase.name << ": " << phase.calls << " calls in " << chains() << " chain(s), "
              << result.value["elapsed"].get<double>() << " ms, VmRSS " << rss << " KiB\n";
    if (before == 0) {
      before = rss;
    } else {
      // A generous bound: only a real leak on the call path grows by this much.
      EXPECT_LT(rss - before, 64 * 1024) << "VmRSS " << before << " KiB before, " << rss << " KiB after";
    }
  }
}

}  // namespace
}  // namespace veltrane::testing
