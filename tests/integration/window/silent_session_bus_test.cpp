// A session bus that takes the connection and never says a word: the window and its page come
// up without waiting for it, and the theme getter answers light once the 5-second limit is out.
#include <chrono>
#include <cstdlib>

#include "harness.h"
#include "shell/silent_session_bus.h"
#include "silent_bus.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 5s;
constexpr auto kSlack = 10s;  // a page load on a loaded machine

SilentBus* g_bus = nullptr;

// Installed as the session bus before anything of the process connects to one, and found silent
// as the shipped program finds it when it starts.
class SilentSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    g_bus = new SilentBus;
    setenv("DBUS_SESSION_BUS_ADDRESS", g_bus->address().c_str(), 1);
    refuse_silent_session_bus();
  }
  void TearDown() override {
    delete g_bus;
    g_bus = nullptr;
  }
};

[[maybe_unused]] const auto* const kSilentSessionBus =
    ::testing::AddGlobalTestEnvironment(new SilentSessionBus);

using WithASilentSessionBus = ShellTest;

TEST_F(WithASilentSessionBus, TheWindowOpensAndTheThemeIsLightAfterTheLimit) {
  const auto begun = std::chrono::steady_clock::now();
  start();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, kLimit + kSlack);
  // The shell did try the bus: the silence is what it waited out.
  EXPECT_TRUE(wait_until([] { return g_bus->accepted() > 0; }));
  EXPECT_EQ(invoke("plugin:window|title").value, "Veltrane - AI Protection");

  const auto asked = std::chrono::steady_clock::now();
  auto theme = invoke("plugin:window|theme");
  ASSERT_TRUE(theme.ok) << theme.error;
  EXPECT_EQ(theme.value, "light");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kLimit + kSlack);
}

}  // namespace
}  // namespace veltrane::testing
