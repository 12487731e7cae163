#include "shell/main_thread.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace veltrane {
namespace {

// Posted work lands here; only the test's thread, which runs the loop, touches it.
struct Record {
  std::vector<std::pair<int, int>> order;  // (poster, sequence number)
  bool all_on_main = true;
};

void run_until(const Record& record, std::size_t count) {
  while (record.order.size() < count) g_main_context_iteration(nullptr, TRUE);
}

class MainThreadPost : public ::testing::Test {
 protected:
  void SetUp() override { main_thread::adopt_current(); }
};

TEST_F(MainThreadPost, EachPostersWorkRunsInPostingOrderOnTheLoopThread) {
  constexpr int kPosters = 8, kPerPoster = 500;
  Record record;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&record, poster] {
      EXPECT_FALSE(main_thread::is_current());
      for (int i = 0; i < kPerPoster; ++i) {
        main_thread::post([&record, poster, i] {
          record.all_on_main = record.all_on_main && main_thread::is_current();
          record.order.emplace_back(poster, i);
        });
      }
    });
  }
  run_until(record, kPosters * kPerPoster);
  for (auto& poster : posters) poster.join();

  EXPECT_TRUE(record.all_on_main);
  std::vector<int> next(kPosters, 0);
  for (auto [poster, i] : record.order) {
    ASSERT_EQ(i, next[poster]) << "poster " << poster;
    ++next[poster];
  }
}

TEST_F(MainThreadPost, WorkPostedAfterAnotherThreadsPostRunsAfterIt) {
  // Each thread posts, then lets the next one go: the posts are ordered across threads.
  constexpr int kThreads = 16;
  Record record;
  std::atomic<int> turn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (turn.load(std::memory_order_acquire) != t) std::this_thread::yield();
      main_thread::post([&record, t] { record.order.emplace_back(t, 0); });
      turn.store(t + 1, std::memory_order_release);
    });
  }
  run_until(record, kThreads);
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(record.order[t].first, t);
}

TEST_F(MainThreadPost, WorkPostedFromPostedWorkRunsAfterWhatWasQueued) {
  Record record;
  main_thread::post([&record] {
    record.order.emplace_back(0, 0);
    main_thread::post([&record] { record.order.emplace_back(0, 2); });
  });
  main_thread::post([&record] { record.order.emplace_back(0, 1); });
  run_until(record, 3);
  EXPECT_EQ(record.order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
}

TEST_F(MainThreadPost, WorkRunInOrderRunsAtOnceOnlyWhenNothingPostedIsWaiting) {
  using Order = std::vector<std::pair<int, int>>;
  Record record;
  auto note = [&record](int step) { return [&record, step] { record.order.emplace_back(0, step); }; };

  // Nothing waiting: it runs before the call returns.
  main_thread::run_in_order(note(0));
  EXPECT_EQ(record.order, (Order{{0, 0}}));

  // Work already posted runs first, whether it waits in the queue or later in the batch being run.
  record.order.clear();
  main_thread::post(note(1));
  main_thread::run_in_order(note(2));
  EXPECT_EQ(record.order, Order{});
  main_thread::post([&record, note] {
    record.order.emplace_back(0, 3);
    main_thread::run_in_order(note(5));
  });
  main_thread::post(note(4));
  run_until(record, 5);
  EXPECT_EQ(record.order, (Order{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));

  // Off the loop's thread it is posted.
  record.order.clear();
  std::thread([note] { main_thread::run_in_order(note(6)); }).join();
  EXPECT_EQ(record.order, Order{});
  run_until(record, 1);
  EXPECT_EQ(record.order, (Order{{0, 6}}));
}

// Toolkit work off the main thread aborts; on a worker that runs a command, the message names it,
// and a command that ended leaves the worker unnamed again.
TEST(MainThreadAssertDeathTest, OffTheMainThreadAbortsNamingTheRunningCommand) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  main_thread::adopt_current();
  main_thread::assert_current();  // the loop's thread passes

  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"plugin:window|title", "toolkit work attempted off the main thread by plugin:window\\|title\n"},
      {nullptr, "toolkit work attempted off the main thread\n"},
  };
  for (const auto& [command, message] : cases) {
    SCOPED_TRACE(command ? command : "no command");
    EXPECT_DEATH(std::thread([command] {
                   if (command) {
                     main_thread::RunningCommand running(command);
                     main_thread::assert_current();
                   }
                   { main_thread::RunningCommand ended("plugin:event|listen"); }
                   main_thread::assert_current();
                 }).join(),
                 message);
  }
}

}  // namespace
}  // namespace veltrane
