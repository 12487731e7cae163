// The theme watch without a desktop: a bus that is not there, and one that never answers.
#include "shell/theme_watch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "silent_bus.h"

namespace veltrane {
namespace {

// The theme a read answered with, once it has.
class Answer {
 public:
  // The returned callback captures `this`, so the Answer must still exist when the read is
  // answered.
  std::function<void(Theme)> sink() {
    return [this](Theme theme) {
      std::lock_guard lock(m_mutex);
      m_theme = theme;
      m_answered.notify_all();
    };
  }
  std::optional<Theme> wait() {
    std::unique_lock lock(m_mutex);
    // Gives up after 30 seconds with an empty result, so a read that is never answered fails the
    // comparison instead of hanging the test.
    m_answered.wait_for(lock, std::chrono::seconds(30), [this] { return m_theme.has_value(); });
    return m_theme;
  }
  std::optional<Theme> now() {
    std::lock_guard lock(m_mutex);
    return m_theme;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::optional<Theme> m_theme;
};

class ThemeWatchWithoutDesktop : public ::testing::Test {
 protected:
  // Changes the environment of the whole process, so the tests call it before they construct a
  // ThemeWatch.
  void use_bus(const std::string& address) { setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); }
  testing::SilentBus m_silent;
};

TEST_F(ThemeWatchWithoutDesktop, ReadsAnswerLightWithoutABusAndWithOneThatNeverAnswers) {
  for (const std::string& address : {std::string("unix:path=/nonexistent/bus"), m_silent.address()}) {
    use_bus(address);
    ThemeWatch watch;
    Answer first, second;
    watch.read(first.sink());
    // A second read on the same watch must get an answer of its own, whether or not the first is
    // still waiting.
    watch.read(second.sink());
    EXPECT_EQ(first.wait(), Theme::Light) << address;
    EXPECT_EQ(second.wait(), Theme::Light) << address;
  }
}

TEST_F(ThemeWatchWithoutDesktop, TeardownAnswersTheReadsStillWaitingForTheBus) {
  use_bus(m_silent.address());
  auto watch = std::make_unique<ThemeWatch>();
  Answer waiting;
  watch->read(waiting.sink());
  watch.reset();
  // Looks without waiting: the answer must already be there when reset() returns, so the teardown
  // itself has to deliver it.
  EXPECT_EQ(waiting.now(), Theme::Light);
}

}  // namespace
}  // namespace veltrane
