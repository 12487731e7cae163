#pragma once

#include <functional>

namespace veltrane {

// SIGTERM, SIGINT and SIGHUP (a terminal's Ctrl+C, a closed terminal, a logout) are sent to the
// whole process group, which includes the web engine's processes. A handler would not reach
// those, and they would die before writing what the page stored. So the three signals stay
// blocked for the whole life of the process: the engine's processes inherit the blocked mask and
// outlive the signal until this process has shut the engine down (they end when it does), and
// this process takes each one as a request, never dying of one, however many arrive.

// Blocks the three signals in the calling thread, so that every thread and child made later
// inherits the block, and catches them for good in the threads that libraries started before
// `main`. The first thing `main` does.
void block_termination_signals();

// Whether an ending signal has arrived and not been taken by a TerminationSignals yet: the check
// at each point of the start-up where the program can still end without having opened anything.
bool termination_requested();

// While it lives, every ending signal calls `end` on the main loop, so the program ends as it
// does when its last window closes. Needs block_termination_signals().
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> end);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::function<void()> m_end;
  int m_pending = -1;  // signalfd of the blocked signals
  unsigned m_sources[2] = {};
};

}  // namespace veltrane
