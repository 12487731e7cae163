// The theme getter asks the desktop portal: its answers, and a process without any session bus.
#include "events/fake_portal.h"
#include "harness.h"

namespace veltrane::testing {
namespace {

using ThemeGetter = ShellTest;

constexpr double kPortalLimitMs = 5000;
constexpr double kSlackMs = 5000;

TEST_F(ThemeGetter, FollowsThePortalsAnswer) {
  struct Case {
    FakePortal::Answer answer;
    const char* theme;
  };
  const Case cases[] = {
      {FakePortal::Number{1}, "dark"},     {FakePortal::Number{0}, "light"},
      {FakePortal::Number{2}, "light"},    {FakePortal::Number{7}, "light"},
      {FakePortal::Text{"dark"}, "light"}, {FakePortal::NoSettings{}, "light"},
  };
  // The fake owns the portal's name before the window opens, so the bus never starts a real portal.
  fake_portal().set_answer(FakePortal::Number{0});
  start();
  for (const auto& c : cases) {
    fake_portal().set_answer(c.answer);
    auto theme = invoke("plugin:window|theme");
    ASSERT_TRUE(theme.ok) << theme.error;
    EXPECT_EQ(theme.value, c.theme) << c.answer.index();
  }
}

// A portal that takes the Read and never answers: each read waits out the 5-second limit and
// answers light, and meanwhile the other families answer as usual. The reads outnumber the
// command workers, so a read that held a worker would hold every later command back.
TEST_F(ThemeGetter, AHungPortalHoldsNoOtherCommandBack) {
  fake_portal().set_answer(FakePortal::Number{0});
  start();
  fake_portal().set_answer(FakePortal::NoAnswer{});
  auto timing = run_js(R"(
    const invoke = window.__SHELL_INTERNALS__.invoke;
    let settled = 0;
    const reads = Array.from({length: 16}, () => {
      const asked = performance.now();
      return invoke('plugin:window|theme', {}).then(
          (theme) => { settled++; return {theme, ms: performance.now() - asked}; },
          (error) => { settled++; return {error: String(error)}; });
    });
    let asked = performance.now();
    const title = await invoke('plugin:window|title', {});
    const titleMs = performance.now() - asked;
    asked = performance.now();
    await invoke('plugin:event|emit', {event: 'ping', payload: null});
    const emitMs = performance.now() - asked;
    const settledMeanwhile = settled;
    return {title, titleMs, emitMs, settledMeanwhile, reads: await Promise.all(reads)};
  )");
  fake_portal().set_answer(FakePortal::Number{0});
  ASSERT_TRUE(timing.ok) << timing.error;
  RecordProperty("timing", timing.value.dump());
  EXPECT_EQ(timing.value["title"], "Veltrane - AI Protection");
  EXPECT_EQ(timing.value["settledMeanwhile"], 0) << "the portal answered after all";
  // Well under the portal's limit, with room for a loaded machine.
  EXPECT_LT(timing.value["titleMs"].get<double>(), 2000) << timing.value.dump();
  EXPECT_LT(timing.value["emitMs"].get<double>(), 2000) << timing.value.dump();
  for (const auto& read : timing.value["reads"]) {
    ASSERT_EQ(read.value("theme", Json()), "light") << read.dump();
    EXPECT_LT(read["ms"].get<double>(), kPortalLimitMs + kSlackMs) << read.dump();
  }
}

}  // namespace
}  // namespace veltrane::testing
