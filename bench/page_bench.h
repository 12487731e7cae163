// What the page-side benchmarks share: a loopback page server, the running application with its
// main web view, page scripts run from the native side, and alternating runs against the bare
// engine with their medians.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "bridge/bridge.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "support/json.h"

namespace veltrane::bench {

// Pairs of runs per case. A call rate is taken over many short pairs instead: the machine's load
// moves over seconds, so the two runs of a short pair see nearly the same machine, and their ratio
// moves far less than that of two runs of a second each (bench/README.md, "Short pairs").
constexpr int kRuns = 7;
constexpr int kShortRuns = 31;

// Pages served on loopback: "/" for the scheme transport, "/messages" under a policy that
// forbids fetching the "ipc" scheme, so the bridge falls back to script messages there.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string url(const char* path) const;

 private:
  SoupServer* m_server = nullptr;
  int m_port = 0;
};

// The real application, started with its main window on `address`, and the main web view once
// its first load has finished. Exits the process when it cannot start.
struct BenchApplication {
  std::unique_ptr<Application> app;
  std::shared_ptr<Webview> webview;
  WebKitWebView* view = nullptr;

  Bridge& bridge() const { return dynamic_cast<Bridge&>(app->hooks()); }
};
BenchApplication start_application(const std::string& address);

void pump_until(const bool& done);

// Runs `body` as an async function in the page and returns its JSON result; exits the process
// when the page script fails.
Json run_js(WebKitWebView* view, const std::string& body);

void load(WebKitWebView* view, const std::string& address);

// The whole body of a request on a bare scheme, read as a minimal handler must; empty when it has none.
std::string request_body(WebKitURISchemeRequest* request);

// Seconds on the monotonic clock.
double now_seconds();

double median(std::vector<double> values);

// The medians of `runs` runs of ours and of the bare engine, taken in alternation after one
// warm-up run of each, so both sides see the same load on the machine; the median of the
// per-pair ratios and their range.
struct Figures {
  double ours;
  double bare;
  double ratio;
  double lowest_ratio;
  double highest_ratio;
};

// Floor: the least page invoke the protocol allows (bench/floor_invoke.js) on the bare wire.
enum class Side { Ours, Bare, Floor };

// For profiling one side alone: VELTRANE_BENCH_SIDE=ours, =bare or =floor runs only that side, and
// the other sides' figures are then 1.
std::optional<Side> only_side();

// Medians and per-pair ratios of runs taken in alternation.
Figures figures(const std::vector<double>& ours, const std::vector<double>& bare);

template <typename Run>
Figures measure(Run run, int runs = kRuns) {
  const auto only = only_side();
  auto run_side = [&](Side side) { return only && *only != side ? 1.0 : run(side); };
  run_side(Side::Ours);
  run_side(Side::Bare);
  std::vector<double> ours;
  std::vector<double> bare;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(run_side(Side::Ours));
    bare.push_back(run_side(Side::Bare));
  }
  return figures(ours, bare);
}

// Ours, the floor and the bare wire in alternation: ours against the bare wire, ours against the
// floor, and the floor against the bare wire, all from the same runs.
struct FloorFigures {
  Figures ours_on_bare;
  Figures ours_on_floor;
  Figures floor_on_bare;
};

template <typename Run>
FloorFigures measure_with_floor(Run run, int runs = kRuns) {
  const auto only = only_side();
  auto run_side = [&](Side side) { return only && *only != side ? 1.0 : run(side); };
  for (Side side : {Side::Ours, Side::Floor, Side::Bare}) run_side(side);
  std::vector<double> ours;
  std::vector<double> floor;
  std::vector<double> bare;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(run_side(Side::Ours));
    floor.push_back(run_side(Side::Floor));
    bare.push_back(run_side(Side::Bare));
  }
  return {figures(ours, bare), figures(ours, floor), figures(floor, bare)};
}

// The table: a header naming our column, then one row per case.
void print_header(const char* ours_title);
void print_row(const std::string& what, const Figures& figures);

// Runs and prints one case when its name contains `filter`.
template <typename Measure>
void run_case(const std::string& filter, const std::string& name, Measure measure) {
  if (name.find(filter) != std::string::npos) print_row(name, measure());
}

// As run_case for a case measured with the floor: three rows, the case itself, "<what>, vs floor"
// and "<what>, floor vs bare", `what` being the case's name without its unit; all three run when
// one of their names contains `filter`.
template <typename Measure>
void run_floor_case(const std::string& filter, const std::string& what, const std::string& unit,
                    Measure measure) {
  const std::string names[] = {what + " " + unit, what + ", vs floor", what + ", floor vs bare"};
  if (std::none_of(std::begin(names), std::end(names),
                   [&](const std::string& name) { return name.find(filter) != std::string::npos; }))
    return;
  FloorFigures measured = measure();
  print_row(names[0], measured.ours_on_bare);
  print_row(names[1], measured.ours_on_floor);
  print_row(names[2], measured.floor_on_bare);
}

}  // namespace veltrane::bench
