/*
 * Counts drops under a lock and releases a line only when one is due.
 */
#include "permissions/key_mismatch_log.h"

#include <fmt/format.h>

namespace veltrane {

std::optional<std::string> KeyMismatchLog::count(Clock::time_point now) {
  std::lock_guard lock(m_mutex);
  ++m_unreported;
  if (m_last_line && now - *m_last_line < m_interval) return std::nullopt;
  // With a 10 s interval, drops at 0, 3, 5 and 12 s give a line at 0 s and one at 12 s reporting 3
  // requests.
  std::uint64_t dropped = m_unreported;
  m_unreported = 0;
  std::string line = m_last_line
                         ? fmt::format(
                               "veltrane: dropped {} command request{} since the last report: the invoke "
                               "key did not match\n",
                               dropped, dropped == 1 ? "" : "s")
                         : "veltrane: dropped a command request: the invoke key did not match\n";
  m_last_line = now;
  return line;
}

}  // namespace veltrane
