#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

#include "../harness.h"
#include "bridge/bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {

enum class Transport { Scheme, Message };

// VmRSS of this process (the UI process, where the bridge lives) in KiB, or -1.
inline long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A shell test whose page work may outlast one page script: long jobs run in the page on their
// own and the test polls for their outcome.
class StressTest : public ShellTest {
 protected:
  // Starts on the page at "/", or on one whose policy forbids fetching the "ipc" scheme, so
  // every call of that document falls back to the message transport.
  void open(Transport transport) {
    start(test_page("<p>stress</p>"));
    if (transport == Transport::Message) {
      server().add("/no-ipc-scheme", test_page("<p>messages only</p>"), "text/html",
                   {{"Content-Security-Policy", std::string(kNoIpcSchemePolicy)}});
      app().webview("main")->load(server().url("/no-ipc-scheme"));
      ASSERT_TRUE(wait_for_load());
    }
  }

  // Runs `body` (the body of an async function) in the page without waiting for it; the value
  // it returns or throws is kept in the page for finish_job().
  void start_job(std::string_view body) {
    auto started =
        run_js("window.__job = undefined; (async () => { " + std::string(body) +
               " })().then((value) => { window.__job = {ok: true, value: value === undefined ? null "
               ": value}; }, (error) => { window.__job = {ok: false, error: String(error)}; });"
               "return null;");
    ASSERT_TRUE(started.ok) << started.error;
  }

  // The outcome of the job that start_job() started, once it ended or `deadline` (scaled) passed.
  JsResult finish_job(std::chrono::milliseconds deadline) {
    JsResult outcome;
    auto end = std::chrono::steady_clock::now() + scaled(deadline);
    while (std::chrono::steady_clock::now() < end) {
      // The page may be busy with the job for a long while before it runs the question.
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      auto job = run_js("return window.__job === undefined ? null : window.__job;", "main",
                        std::max(left / deadline_scale(), kDeadline));
      if (!job.ok) return job;
      if (!job.value.is_null()) {
        outcome.ok = job.value.value("ok", false);
        if (outcome.ok)
          outcome.value = job.value["value"];
        else
          outcome.error = job.value["error"];
        return outcome;
      }
      pump_for(std::chrono::milliseconds(50));
    }
    outcome.error = "job timed out";
    return outcome;
  }
};

}  // namespace veltrane::testing
