// The theme getter asks the desktop portal: its answers, and a process without any session bus.
#include "events/fake_portal.h"
#include "harness.h"

namespace veltrane::testing {
namespace {

using ThemeGetter = ShellTest;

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

}  // namespace
}  // namespace veltrane::testing
