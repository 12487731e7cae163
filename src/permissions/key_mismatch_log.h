#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace veltrane {

// The diagnostic for requests dropped over a wrong invoke key, rate-limited: any frame can send
// them by the thousand, and one line each would flood the log. The first drop is reported at
// once; later ones are counted and reported with the next drop that comes `interval` or more
// after the last line. Neither key is ever part of a line. Thread-safe.
class KeyMismatchLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{10};

  explicit KeyMismatchLog(std::chrono::nanoseconds interval = kInterval) : m_interval(interval) {}

  // Counts one drop at `now`; the line to write, when one is due.
  std::optional<std::string> count(Clock::time_point now);

 private:
  std::mutex m_mutex;
  std::chrono::nanoseconds m_interval;
  std::optional<Clock::time_point> m_last_line;
  std::uint64_t m_unreported = 0;
};

}  // namespace veltrane
