/*
 * Checks that tasks given to task_pool::spawn all run off the spawning threads, that two of them
 * can wait for each other, and that many can share one ResourceStore. The tasks capture the test's
 * locals by reference, so each test blocks on a Countdown until the last task has reported. Only
 * then are the results read and the locals destroyed.
 */
#include "shell/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/resource_store.h"

namespace veltrane {
namespace {

// Counts finished tasks; the test thread waits for all of them.
class Countdown {
 public:
  explicit Countdown(int count) : m_left(count) {}
  void done() {
    std::lock_guard lock(m_mutex);
    // Notifies with the mutex held, so the waiter cannot see zero, return and destroy this object
    // while notify_all is still using the condition variable.
    if (--m_left == 0) m_zero.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    // The predicate also covers tasks that all finished before the wait began.
    m_zero.wait(lock, [this] { return m_left == 0; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_zero;
  int m_left;
};

TEST(TaskPool, RunsEveryTaskSpawnedFromManyThreadsOffTheSpawningThread) {
  constexpr int kSpawners = 6, kPerSpawner = 300;
  Countdown finished(kSpawners * kPerSpawner);
  std::mutex mutex;
  std::set<std::pair<int, int>> ran;
  std::set<std::thread::id> spawners, workers;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSpawners; ++s) {
    threads.emplace_back([&, s] {
      {
        std::lock_guard lock(mutex);
        spawners.insert(std::this_thread::get_id());
      }
      for (int i = 0; i < kPerSpawner; ++i) {
        task_pool::spawn([&, s, i] {
          {
            std::lock_guard lock(mutex);
            ran.emplace(s, i);
            workers.insert(std::this_thread::get_id());
          }
          finished.done();
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // From here the sets are read without the mutex: every insertion came before its task's done().
  finished.wait();

  // If one task ran twice and another not at all, the countdown would still reach zero, but the
  // set would hold 1799 pairs instead of 1800.
  EXPECT_EQ(ran.size(), std::size_t{kSpawners * kPerSpawner});
  for (auto id : workers) {
    EXPECT_FALSE(spawners.contains(id));
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(TaskPool, TwoTasksThatWaitForEachOtherBothFinish) {
  // The pool has at least two workers, so a task may wait for one spawned after it.
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  Countdown finished(2);
  for (int t = 0; t < 2; ++t) {
    task_pool::spawn([&] {
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      // Waiting releases the mutex, which lets the other task in to raise the count to 2.
      changed.wait(lock, [&] { return arrived == 2; });
      // Unlocks before reporting, because the test may return and destroy the mutex once both
      // tasks are done.
      lock.unlock();
      finished.done();
    });
  }
  finished.wait();
  EXPECT_EQ(arrived, 2);
}

// Counts how often its close action runs.
class CountedResource : public Resource {
 public:
  explicit CountedResource(std::atomic<int>& closed) : m_closed(closed) {}
  void on_closed() override { ++m_closed; }

 private:
  std::atomic<int>& m_closed;
};

TEST(TaskPool, TasksShareAResourceStore) {
  // Commands running as tasks add, read and close entries of one web view's table at once.
  constexpr int kTasks = 64, kPerTask = 50;
  ResourceStore store;
  std::atomic<int> closed{0};
  std::atomic<int> kept{0};
  Countdown finished(kTasks);
  for (int t = 0; t < kTasks; ++t) {
    task_pool::spawn([&, t] {
      for (int i = 0; i < kPerTask; ++i) {
        auto id = store.add(std::make_shared<CountedResource>(closed));
        EXPECT_NE(store.get_as<CountedResource>(id), nullptr);
        // Each task closes 25 of its 50 entries and keeps 25, so the 64 tasks leave 1600 closed
        // and 1600 in the store.
        if ((t + i) % 2 == 0) {
          EXPECT_TRUE(store.close(id));
          EXPECT_FALSE(store.close(id));
        } else {
          ++kept;
        }
      }
      finished.done();
    });
  }
  finished.wait();
  EXPECT_EQ(closed.load(), kTasks * kPerTask - kept.load());
  EXPECT_EQ(store.size(), static_cast<std::size_t>(kept.load()));
}

}  // namespace
}  // namespace veltrane
