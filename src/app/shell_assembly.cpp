#include "app/shell_assembly.h"

// family includes
#include "commands/menu/menu_plugin.h"
#include "commands/window/webview_plugin.h"
#include "commands/window/window_plugin.h"
#include "bridge/app_plugin.h"
#include "bridge/event_plugin.h"
#include "bridge/image_plugin.h"
#include "bridge/path_plugin.h"
#include "bridge/resources_plugin.h"

namespace veltrane {

std::vector<std::unique_ptr<Plugin>> builtin_plugins([[maybe_unused]] const BridgeServices& services) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  // Registration order is page-script order.
  plugins.push_back(std::make_unique<PathPlugin>(services.app.context()));
  plugins.push_back(std::make_unique<EventPlugin>(services.events));
  plugins.push_back(std::make_unique<WindowPlugin>());
  plugins.push_back(std::make_unique<WebviewPlugin>());
  plugins.push_back(std::make_unique<AppPlugin>());
  plugins.push_back(std::make_unique<ResourcesPlugin>());
  plugins.push_back(std::make_unique<ImagePlugin>());
  plugins.push_back(std::make_unique<MenuPlugin>(services));
  return plugins;
}

void install_bridge(Application::Builder& builder) {
  builder.set_hooks_factory(
      [](Application& app) -> std::unique_ptr<ShellHooks> { return std::make_unique<Bridge>(app, builtin_plugins); });
}

}  // namespace veltrane
