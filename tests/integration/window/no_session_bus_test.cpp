// Without a session bus the window still opens and the theme getter answers light.
#include <cstdlib>

#include "harness.h"

namespace veltrane::testing {
namespace {

// Replaces the test's private bus with an address where no bus listens, before anything connects.
class NoSessionBus : public ::testing::Environment {
 public:
  void SetUp() override { setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veltrane-no-bus", 1); }
};

[[maybe_unused]] const auto* const kNoSessionBus = ::testing::AddGlobalTestEnvironment(new NoSessionBus);

using WithoutSessionBus = ShellTest;

TEST_F(WithoutSessionBus, ThemeIsLight) {
  start();
  EXPECT_EQ(invoke("plugin:window|title").value, "Veltrane - AI Protection");
  auto theme = invoke("plugin:window|theme");
  ASSERT_TRUE(theme.ok) << theme.error;
  EXPECT_EQ(theme.value, "light");
}

}  // namespace
}  // namespace veltrane::testing
