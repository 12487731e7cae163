#include "bridge/dispatcher.h"

#include <utility>

#include "bridge/invocation.h"
#include "bridge/main_thread_step.h"
#include "shell/main_thread.h"
#include "shell/task_pool.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

namespace {

const Command* find_command(const Plugin& plugin, std::string_view name) {
  for (const auto& command : plugin.commands())
    if (command.name == name) return &command;
  return nullptr;
}

template <typename Target>
void find_and_run(const OnMainThread<Target>& mode, const Invocation& invocation, Resolver resolver) {
  auto aimed = mode.find(invocation);
  if (!aimed) return resolver.reject(aimed.error());
  run_on_main_thread<Target>(aimed->target, std::move(resolver), std::move(aimed->work));
}

// Freeing a large body takes time: milliseconds for a built tree, less for bytes or a text kept
// unbuilt, whose buffer goes back to the system. On the main thread that would hold up the answer
// just given (the engine reads it from there), so a command that ran there leaves it to the pool.
constexpr std::size_t kReleasedElsewhereSize = 64 * 1024;

void release(Invocation invocation, bool elsewhere) {
  if (elsewhere) task_pool::spawn([dropped = std::move(invocation)] {});
}

// Carries out how `command` runs, answering its result through `resolver`. A pool task names its
// key while it runs, so toolkit work it attempts there aborts naming the command.
void run(const std::string& key, const Command& command, Invocation invocation, Resolver resolver,
         bool large_body) {
  std::visit(
      [&](const auto& mode) {
        using Mode = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<Mode, AtOnce>) {
          answer(resolver, mode.handler(invocation));
          release(std::move(invocation), large_body);
        } else if constexpr (std::is_same_v<Mode, AtOnceAnsweringLater>) {
          mode.handler(invocation, std::move(resolver));
          release(std::move(invocation), large_body);
        } else if constexpr (std::is_same_v<Mode, AsTask>) {
          task_pool::spawn([key, handler = mode.handler, invocation = std::move(invocation),
                            resolver = share(std::move(resolver))] {
            main_thread::RunningCommand running(key);
            answer(*resolver, handler(invocation));
          });
        } else if constexpr (std::is_same_v<Mode, AsTaskAnsweringLater>) {
          task_pool::spawn([key, handler = mode.handler, invocation = std::move(invocation),
                            resolver = share(std::move(resolver))] {
            main_thread::RunningCommand running(key);
            handler(invocation, std::move(*resolver));
          });
        } else if (mode.find_on == FindOn::DeliveringThread) {
          find_and_run(mode, invocation, std::move(resolver));
        } else {
          task_pool::spawn([key, mode, invocation = std::move(invocation),
                            resolver = share(std::move(resolver))] {
            main_thread::RunningCommand running(key);
            find_and_run(mode, invocation, std::move(*resolver));
          });
        }
      },
      command.run);
}

}  // namespace

Dispatcher::Dispatcher(Application& app, AccessDecision decision,
                       std::vector<std::unique_ptr<Plugin>> plugins)
    : m_app(app), m_decision(std::move(decision)), m_plugins(std::move(plugins)) {}

Plugin* Dispatcher::find(std::string_view name) const {
  for (const auto& plugin : m_plugins)
    if (plugin->name() == name) return plugin.get();
  return nullptr;
}

void Dispatcher::dispatch(CommandCall call, const std::shared_ptr<Webview>& webview, Resolver::Sink sink) {
  auto window = webview->window();
  static const std::string no_label;
  DecisionRequest request{call.command, call.origin, call.invoke_key, window ? window->label() : no_label,
                          webview->label()};
  Decision decision = m_decision.decide(request);

  // A wrong invoke key: the sink goes unused, so the page's request gets no answer.
  if (std::holds_alternative<Dropped>(decision)) return;

  Resolver resolver(std::move(sink));
  if (auto* refused = std::get_if<Refused>(&decision)) {
    resolver.reject(refused->text);
    return;
  }
  if (auto* app_command = std::get_if<RouteToApp>(&decision)) {
    // The application defines no commands of its own.
    resolver.reject(command_not_found(app_command->command));
    return;
  }
  const auto& route = std::get<RouteToPlugin>(decision);
  Plugin* plugin = find(route.plugin);
  if (!plugin) {
    resolver.reject(plugin_not_found(route.plugin));
    return;
  }
  const Command* command = find_command(*plugin, route.command);
  if (!command) {
    resolver.reject(command_not_found(route.command));
    return;
  }
  run(call.command, *command,
      Invocation(std::string(route.command), std::move(call.body), std::move(call.headers), webview, m_app),
      std::move(resolver), call.body_size > kReleasedElsewhereSize);
}

}  // namespace veltrane
