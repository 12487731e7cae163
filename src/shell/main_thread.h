#pragma once

#include <functional>
#include <string>
#include <utility>

namespace veltrane::main_thread {

// Queues `work` to run on the GTK main context, after everything posted before it.
// Safe from any thread. Work that never runs (the loop ended) is destroyed with the queue.
void post(std::function<void()> work);

// Whether the calling thread runs the event loop.
bool is_current();

// Whether every piece of posted work has started.
bool nothing_waiting();

// Runs `work` at once when called on the main thread with no posted work still waiting, else
// posts it; either way it runs after everything posted before it.
template <typename Work>
void run_in_order(Work&& work) {
  if (is_current() && nothing_waiting()) {
    work();
    return;
  }
  post(std::forward<Work>(work));
}

// Records the calling thread as the event loop's thread.
void adopt_current();

// Aborts when called off the main thread; for methods that touch GTK or WebKit. The message
// names the command the calling worker runs, if one is named (`RunningCommand`).
void assert_current();

// Names the command a worker thread runs while this lives, so a command declared to run on the
// pool that touches the toolkit is named when `assert_current` aborts.
class RunningCommand {
 public:
  explicit RunningCommand(std::string key);
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  std::string m_previous;
};

}  // namespace veltrane::main_thread
