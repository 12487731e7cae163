#pragma once

#include <functional>

namespace veltrane::main_thread {

// Queues `work` to run on the GTK main context, after everything posted before it.
// Safe from any thread. Work that never runs (the loop ended) is destroyed with the queue.
void post(std::function<void()> work);

// Whether the calling thread runs the event loop.
bool is_current();

// Records the calling thread as the event loop's thread.
void adopt_current();

// Aborts when called off the main thread; for methods that touch GTK or WebKit.
void assert_current();

}  // namespace veltrane::main_thread
