#include "bridge/main_thread_step.h"

#include <optional>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Target {
  bool alive() const { return open; }
  bool open = true;
  int value = 7;
};

// Runs `work` against `target` from a worker, as a pool task does, and runs the main context until
// the posted closure ran.
CommandReply answer_from_worker(std::shared_ptr<Target> target, bool drop_before_run,
                                std::function<Result<Reply>(Target&)> work) {
  std::optional<CommandReply> reply;
  std::thread worker([&] {
    run_on_main_thread<Target>(target, Resolver([&](CommandReply answer) { reply = std::move(answer); }),
                               std::move(work));
  });
  worker.join();
  if (drop_before_run) target.reset();
  while (!reply) g_main_context_iteration(nullptr, TRUE);
  return *reply;
}

Result<Reply> read(Target& target) {
  Json json = Json::object();
  json["z"] = target.value;
  json["a"] = 1;
  return Reply(std::move(json));
}

TEST(MainThreadStep, AnswersWithTheWorksJsonInItsKeyOrder) {
  auto reply = answer_from_worker(std::make_shared<Target>(), false, read);
  ASSERT_FALSE(reply.is_failure());
  EXPECT_EQ(reply.json, R"({"z":7,"a":1})");
}

TEST(MainThreadStep, ATargetGoneBeforeTheMainThreadRanAnswersTheRuntimeError) {
  for (bool destroyed : {true, false}) {
    auto target = std::make_shared<Target>();
    // Either the last reference goes, or the object stays but its window is closed.
    target->open = destroyed;
    auto reply = answer_from_worker(std::move(target), destroyed, read);
    ASSERT_TRUE(reply.is_failure()) << destroyed;
    EXPECT_EQ(Json::parse(reply.json), "runtime error: failed to receive message from webview");
  }
}

TEST(MainThreadStep, AFailedReadRejectsWithItsText) {
  auto reply = answer_from_worker(std::make_shared<Target>(), false, [](Target&) -> Result<Reply> {
    return fail("runtime error: the webview bounds cannot be read");
  });
  ASSERT_TRUE(reply.is_failure());
  EXPECT_EQ(Json::parse(reply.json), "runtime error: the webview bounds cannot be read");
}

// On the main thread already, the work runs and answers before the call returns: no hop.
TEST(MainThreadStep, OnTheMainThreadAnswersWithoutAHop) {
  main_thread::adopt_current();
  std::optional<CommandReply> reply;
  run_on_main_thread<Target>(std::make_shared<Target>(),
                             Resolver([&](CommandReply answer) { reply = std::move(answer); }), read);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->json, R"({"z":7,"a":1})");
}

}  // namespace
}  // namespace veltrane
