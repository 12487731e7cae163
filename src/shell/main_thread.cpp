#include "shell/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <glib.h>

#include "support/glib_ptr.h"

namespace veltrane::main_thread {

namespace {

// One queue drained by one idle source: posting order is running order, and a burst of
// posts costs one wake-up of the loop. `waiting` counts posted work not yet started, including
// the rest of a batch being drained.
struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
  bool scheduled = false;
  std::atomic<std::size_t> waiting{0};
};

Queue& queue() {
  static auto* q = new Queue;  // never destroyed: workers may post while the process exits
  return *q;
}

std::atomic<std::thread::id> g_main_id{};

// The command key this thread runs, empty for none.
thread_local std::string t_running_command;

gboolean drain(gpointer) {
  auto& q = queue();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(q.mutex);
    batch.swap(q.items);
    q.scheduled = false;
  }
  for (auto& work : batch) {
    q.waiting.fetch_sub(1);
    work();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void post(std::function<void()> work) {
  auto& q = queue();
  bool schedule = false;
  {
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(work));
    q.waiting.fetch_add(1);
    if (!q.scheduled) q.scheduled = schedule = true;
  }
  if (schedule) {
    GSourcePtr source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), drain, nullptr, nullptr);
    g_source_attach(source.get(), nullptr);
  }
}

bool is_current() { return g_main_id.load() == std::this_thread::get_id(); }

bool nothing_waiting() {
  return queue().waiting.load() == 0;
}

void adopt_current() { g_main_id.store(std::this_thread::get_id()); }

void assert_current() {
  if (!is_current()) {
    if (t_running_command.empty())
      std::fputs("veltrane: toolkit work attempted off the main thread\n", stderr);
    else
      std::fprintf(stderr, "veltrane: toolkit work attempted off the main thread by %s\n",
                   t_running_command.c_str());
    std::abort();
  }
}

RunningCommand::RunningCommand(std::string key) : m_previous(std::exchange(t_running_command, std::move(key))) {}

RunningCommand::~RunningCommand() { t_running_command = std::move(m_previous); }

}  // namespace veltrane::main_thread
