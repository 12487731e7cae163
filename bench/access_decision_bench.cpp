/*
 * Times one access decision, granted and refused, against a single AccessDecision that both
 * benchmarks share. Each benchmark hands decide() only its command; the page, key and labels are
 * fixed there, so the two timings differ by the command alone. A failure while setting up ends the
 * process with status 1.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "permissions/access_decision.h"

namespace veltrane {
namespace {

// Goes both into the shared AccessDecision and into each request, so the two always carry the same
// key.
constexpr std::string_view kInvokeKey = "Qx7#b]4Lz0.r!Tm&9wYe";

Url parse_or_exit(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) {
    std::fprintf(stderr, "bad benchmark address: %s\n", url.error().message.c_str());
    std::exit(1);
  }
  return std::move(url).value();
}

// Built on the first call and reused by later ones, so the authority is made once per process.
const AccessDecision& decision() {
  static const AccessDecision instance = [] {
    auto authority = make_access_authority();
    if (!authority) {
      std::fprintf(stderr, "%s\n", authority.error().message.c_str());
      std::exit(1);
    }
    return AccessDecision(std::move(authority).value(), parse_or_exit("https://app.veltrane.com/"),
                          std::string(kInvokeKey));
  }();
  return instance;
}

void decide(benchmark::State& state, std::string_view command) {
  // Fetched before the loop, like the parsed page, so that neither building the authority nor
  // parsing addresses is timed.
  const AccessDecision& access = decision();
  const Url page = parse_or_exit("https://app.veltrane.com/dashboard/overview");
  for (auto _ : state) {
    Decision result = access.decide({.command = command,
                                     .page_address = page,
                                     .invoke_key = kInvokeKey,
                                     .window_label = "main",
                                     .webview_label = "main"});
    // Keeps the compiler from discarding the otherwise unused result and the work behind it.
    benchmark::DoNotOptimize(result);
  }
}

// Granted: "plugin:window|title" from the hosted page in window "main".
void BM_AllowedDecision(benchmark::State& state) {
  decide(state, "plugin:window|title");
}
// Refused by the gate: builds the refusal text.
void BM_RefusedDecision(benchmark::State& state) {
  decide(state, "plugin:window|set_title");
}

BENCHMARK(BM_AllowedDecision);
BENCHMARK(BM_RefusedDecision);

}  // namespace
}  // namespace veltrane

BENCHMARK_MAIN();
