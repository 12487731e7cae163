#pragma once

#include <functional>

namespace veltrane {

// While it lives, SIGTERM, SIGINT and SIGHUP call `end` on the main loop instead of killing the
// process, so the program ends as it does when its last window closes.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void()> end);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::function<void()> m_end;
  unsigned m_sources[3] = {};
};

}  // namespace veltrane
