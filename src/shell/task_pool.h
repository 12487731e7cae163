#pragma once

#include <functional>

namespace veltrane::task_pool {

// Runs `task` on one of the shell's worker threads. Safe from any thread. Tasks must not
// touch GTK or WebKit: they post that work to the main thread.
void spawn(std::function<void()> task);

}  // namespace veltrane::task_pool
