#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "../harness.h"
#include "dispatch_call.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

struct Case {
  const char* key;
  const char* args;
};

// One posting command of each family whose work runs on the main thread against a window or web view.
const Case kPosting[] = {
    {"plugin:window|title", "{}"},
    {"plugin:webview|webview_size", "{}"},
    {"plugin:menu|set_as_app_menu", R"({"rid": 1})"},
};

class TargetGone : public ShellTest, public ::testing::WithParamInterface<Case> {};

// Whichever family posted, a target closed before the main thread ran the work answers one text.
TEST_P(TargetGone, AnswersTheOneRuntimeError) {
  start();
  std::mutex mutex;
  std::optional<CommandReply> reply;
  dispatch_call(app(), app().webview("main"), GetParam().key, Json::parse(GetParam().args),
                [&](CommandReply answer) {
                  std::lock_guard lock(mutex);
                  reply = std::move(answer);
                });
  // The main thread is held while the worker reads the arguments and queues the work; the window
  // goes before the loop runs it. Generous, so a loaded machine's workers get there.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  app().window("main")->destroy();
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(mutex);
    return reply.has_value();
  }));
  ASSERT_TRUE(reply->is_failure());
  EXPECT_EQ(Json::parse(reply->json), "runtime error: failed to receive message from webview");
}

INSTANTIATE_TEST_SUITE_P(PostingFamilies, TargetGone, ::testing::ValuesIn(kPosting));

}  // namespace
}  // namespace veltrane::testing
