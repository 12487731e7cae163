#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "bridge/command_table.h"
#include "bridge/resolver.h"
#include "shell/main_thread.h"

namespace veltrane {

// Any thread. Runs `work` against `target` on the main thread and answers with its result: at
// once when called there, else posted. A target gone by then answers `target_gone()`. Nothing
// waits for the main thread; the answer leaves from there.
template <typename Target>
void run_on_main_thread(std::weak_ptr<Target> target, Resolver resolver,
                        std::function<Result<Reply>(Target&)> work) {
  auto step = [weak = std::move(target), work = std::move(work)](Resolver& answering) {
    auto locked = weak.lock();
    if (!locked || !locked->alive()) return answering.reject(target_gone());
    answer(answering, work(*locked));
  };
  if (main_thread::is_current()) return step(resolver);
  main_thread::post([step = std::move(step), shared = share(std::move(resolver))] { step(*shared); });
}

}  // namespace veltrane
