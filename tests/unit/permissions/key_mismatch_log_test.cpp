/*
 * Checks how dropped requests turn into log lines: the first drop is reported at once, later ones
 * are only counted until the interval has passed, and the next drop then reports the sum. The
 * caller passes the time in, so the tests cover minutes without sleeping.
 */
#include "permissions/key_mismatch_log.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

using std::chrono::seconds;

TEST(KeyMismatchLog, ReportsTheFirstDropThenOneLineAnIntervalWithTheCount) {
  struct Step {
    int at_seconds;
    std::string expected;  // empty: no line
  };
  // Drops at 0, 9 and 10 s make the count of 3, which includes the reporting drop. Those at 15 and
  // 100 s make 2, and a lone one takes the singular wording.
  const Step steps[] = {
      {0, "veltrane: dropped a command request: the invoke key did not match\n"},
      {0, ""},
      {9, ""},
      {10, "veltrane: dropped 3 command requests since the last report: the invoke key did not match\n"},
      {15, ""},
      {100, "veltrane: dropped 2 command requests since the last report: the invoke key did not match\n"},
      {200, "veltrane: dropped 1 command request since the last report: the invoke key did not match\n"},
  };
  KeyMismatchLog log(seconds(10));
  const auto start = KeyMismatchLog::Clock::time_point() + seconds(1000);
  for (const Step& step : steps) {
    auto line = log.count(start + seconds(step.at_seconds));
    EXPECT_EQ(line.value_or(""), step.expected) << "at " << step.at_seconds << " s";
  }
}

TEST(KeyMismatchLog, AFloodWritesAFixedNumberOfLines) {
  KeyMismatchLog log(seconds(10));
  const auto start = KeyMismatchLog::Clock::time_point() + seconds(1000);
  int lines = 0;
  // 50,000 drops a second for a minute: the first line and one each ten seconds after it.
  for (int i = 0; i < 3'000'000; ++i)
    if (log.count(start + std::chrono::microseconds(20) * i)) ++lines;
  // 3,000,000 steps of 20 µs end just short of 60 s, so lines fall at 0, 10, 20, 30, 40 and 50 s.
  EXPECT_EQ(lines, 6);
}

}  // namespace
}  // namespace veltrane
