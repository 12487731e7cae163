/*
 * Runs tasks on a fixed set of detached threads that take them from one queue in the order they
 * were pushed.
 */
#include "shell/task_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace veltrane::task_pool {

namespace {

class Pool {
 public:
  Pool() {
    // hardware_concurrency() may answer 0 when it cannot tell: the clamp makes 0 into 2, and 16
    // into 8.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < count; ++i) {
      std::thread worker([this] { work(); });
      // The name is set before detach(), after which the thread object no longer has the handle.
      pthread_setname_np(worker.native_handle(), "shell-worker");
      worker.detach();
    }
  }

  void push(std::function<void()> task) {
    {
      std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    m_ready.notify_one();
  }

 private:
  void work() {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_tasks.empty(); });
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      // Runs with the mutex released, so a task may itself spawn another and the other workers
      // keep going.
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
};

// Never destroyed: the process ends with exit() while workers may still be waiting.
Pool& pool() {
  static auto* p = new Pool;
  return *p;
}

}  // namespace

void spawn(std::function<void()> task) { pool().push(std::move(task)); }

}  // namespace veltrane::task_pool
