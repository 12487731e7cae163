#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "bridge/resolver.h"
#include "commands/window/window_errors.h"
#include "commands/window/window_records.h"
#include "shell/main_thread.h"
#include "support/result.h"

namespace veltrane {

// Any thread. Runs `work` on the main thread against `target` and answers with its result. The
// closure holds the target weakly: one that is gone by then answers the runtime error instead.
// Nothing waits for the main thread; the answer leaves from there.
template <typename Target>
void answer_on_main_thread(const std::shared_ptr<Target>& target, Resolver resolver,
                           std::function<Result<Json>(Target&)> work) {
  // The queue takes copyable closures; the resolver inside still answers exactly once.
  auto shared = std::make_shared<Resolver>(std::move(resolver));
  main_thread::post([weak = std::weak_ptr<Target>(target), shared, work = std::move(work)] {
    auto locked = weak.lock();
    if (!locked || !locked->alive()) {
      shared->reject(target_gone());
      return;
    }
    auto result = work(*locked);
    if (result)
      shared->resolve_json_text(result->dump(-1, ' ', false, Json::error_handler_t::replace));
    else
      shared->reject(result.error());
  });
}

}  // namespace veltrane
