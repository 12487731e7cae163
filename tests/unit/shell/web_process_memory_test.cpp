#include "shell/web_process_memory.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

TEST(WebProcessMemoryLimit, IsHalfTheMachineUpToFourGiB) {
  struct Case {
    std::optional<std::uint64_t> physical;
    std::uint32_t limit_mib;
  } cases[] = {
      {std::nullopt, 4096},  // the machine does not say
      {64 * kGiB, 4096},     // a large machine: one tab's bound
      {8 * kGiB, 4096},      // exactly twice the bound
      {8 * kGiB - 2 * 1048576, 4095},
      {4 * kGiB, 2048},  // a small one: half of it
      {1 * kGiB, 512},
      {1048576, 1},  // never zero, which would mean no limit at all
      {0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(web_process_memory_limit_mib(c.physical), c.limit_mib)
        << (c.physical ? std::to_string(*c.physical) : "unknown") << " bytes";
}

}  // namespace
}  // namespace veltrane
