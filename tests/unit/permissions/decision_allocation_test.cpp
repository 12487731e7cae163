// Replaces the global allocator of this test binary to count allocations on the calling thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "permissions/access_decision.h"

namespace {
// Starts at zero on each thread and only ever grows, so the test compares two readings instead of
// resetting it.
thread_local std::size_t t_allocations = 0;
}  // namespace

// The default array and nothrow forms of new forward here, so they are counted too; the
// over-aligned forms are not. A zero-size request asks malloc for one byte, because malloc(0) may
// return null, which would be mistaken for running out of memory.
void* operator new(std::size_t size) {
  ++t_allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Memory came from malloc, so both replaced forms of delete must hand it to free.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace veltrane {
namespace {

TEST(AccessDecisionAllocation, AllowedDecisionDoesNotAllocate) {
  auto authority = make_access_authority();
  ASSERT_TRUE(authority) << authority.error().message;
  auto base = Url::parse("https://app.veltrane.com/");
  auto page = Url::parse("https://app.veltrane.com/settings");
  ASSERT_TRUE(base && page);
  AccessDecision decision(std::move(authority).value(), *base, "Qx7#b]4Lz0.r!Tm&9wYe");
  const std::string_view commands[] = {"plugin:window|title", "plugin:event|emit",
                                       "plugin:__SHELL_CHANNEL__|fetch"};
  for (std::string_view command : commands) {
    // Read before the braced argument is built, so the cost of filling in the request counts as
    // well as the decision itself.
    std::size_t before = t_allocations;
    Decision result = decision.decide({.command = command,
                                       .page_address = *page,
                                       .invoke_key = "Qx7#b]4Lz0.r!Tm&9wYe",
                                       .window_label = "main",
                                       .webview_label = "main"});
    // Taken before the checks below, because a gtest assertion may allocate and would spoil the
    // difference.
    std::size_t allocations = t_allocations - before;
    EXPECT_TRUE(std::holds_alternative<RouteToPlugin>(result)) << command;
    EXPECT_EQ(allocations, 0u) << command;
  }
  // The counter does see allocations: a refusal builds its text.
  std::size_t before = t_allocations;
  // Key, page and labels are those of the loop above; only the command differs, so the command
  // alone turns the result into a refusal.
  Decision refused = decision.decide({.command = "plugin:window|set_title",
                                      .page_address = *page,
                                      .invoke_key = "Qx7#b]4Lz0.r!Tm&9wYe",
                                      .window_label = "main",
                                      .webview_label = "main"});
  EXPECT_TRUE(std::holds_alternative<Refused>(refused));
  EXPECT_GT(t_allocations - before, 0u);
}

}  // namespace
}  // namespace veltrane
