/*
 * Checks how work posted to the main thread turns into a command reply, using a small stand-alone
 * target instead of a window. The answer helper posts the work, may drop its reference to the
 * target, and then drives the GLib main context until the resolver has stored a reply.
 */
#include "commands/window/main_thread_answer.h"

#include <optional>

#include <glib.h>
#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Target {
  bool alive() const { return open; }
  bool open = true;
  int value = 7;
};

// Answers `work` against `target` and runs the main context until the posted closure ran.
CommandReply answer(std::shared_ptr<Target> target, bool drop_before_run,
                    std::function<Result<Json>(Target&)> work) {
  // The resolver writes here by reference, which holds because the function doesn't return before
  // the reply is set.
  std::optional<CommandReply> reply;
  answer_on_main_thread<Target>(target, Resolver([&](CommandReply answer) { reply = std::move(answer); }),
                                std::move(work));
  // This must come before the loop, since the closure runs inside it and has to find the target
  // already gone.
  if (drop_before_run) target.reset();
  while (!reply) g_main_context_iteration(nullptr, TRUE);
  return *reply;
}

// Writes "z" before "a", so that a reply with sorted keys would differ from the expected text.
Result<Json> read(Target& target) {
  Json json = Json::object();
  json["z"] = target.value;
  json["a"] = 1;
  return json;
}

TEST(MainThreadAnswer, AnswersWithTheWorksJsonInItsKeyOrder) {
  auto reply = answer(std::make_shared<Target>(), false, read);
  ASSERT_FALSE(reply.is_failure());
  EXPECT_EQ(reply.json, R"({"z":7,"a":1})");
}

TEST(MainThreadAnswer, ATargetGoneBeforeTheMainThreadRanAnswersTheRuntimeError) {
  for (bool destroyed : {true, false}) {
    auto target = std::make_shared<Target>();
    // Either the last reference goes, or the object stays but its window is closed.
    target->open = destroyed;
    // The move gives up the caller's reference. Without it the reset inside the helper would leave
    // the object alive.
    auto reply = answer(std::move(target), destroyed, read);
    ASSERT_TRUE(reply.is_failure()) << destroyed;
    EXPECT_EQ(Json::parse(reply.json), "runtime error: failed to receive message from webview");
  }
}

TEST(MainThreadAnswer, AFailedReadRejectsWithItsText) {
  auto reply = answer(std::make_shared<Target>(), false, [](Target&) -> Result<Json> {
    return runtime_error("the webview bounds cannot be read");
  });
  ASSERT_TRUE(reply.is_failure());
  EXPECT_EQ(Json::parse(reply.json), "runtime error: the webview bounds cannot be read");
}

}  // namespace
}  // namespace veltrane
