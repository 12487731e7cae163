#include "bridge/dispatcher.h"

#include "bridge/invocation.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

Dispatcher::Dispatcher(Application& app, AccessDecision decision, std::vector<std::unique_ptr<Plugin>> plugins)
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
  std::string command(route.command);
  Invocation invocation(command, std::move(call.body), std::move(call.headers), webview, m_app,
                        std::move(resolver));
  if (!plugin->handle(invocation)) invocation.resolver().reject(command_not_found(command));
}

}  // namespace veltrane
