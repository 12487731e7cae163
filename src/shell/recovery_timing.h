#pragma once

#include <chrono>

namespace veltrane {

// How patiently the shell waits for the hosted app and how it comes back from failures. The
// shipped program uses the defaults; a test build may compile in a shorter load time-out.
struct RecoveryTiming {
  // A main document that has not started to arrive by then counts as unreachable.
  std::chrono::milliseconds load_timeout{30000};
  // Automatic retries while the shell's own page is shown start here and double up to the cap.
  std::chrono::milliseconds first_retry{2000};
  std::chrono::milliseconds longest_retry{60000};
  // This many ends of the web process in a row show the shell's own page instead of reloading
  // once more; every further end shows it again, each retry waiting longer.
  int deaths_before_giving_up = 3;
  // Hosted content that stays up this long ends a run of failures: the ends counted so far and the
  // retry back-off start again from nothing.
  std::chrono::milliseconds stays_alive{60000};
};

}  // namespace veltrane
