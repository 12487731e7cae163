/*
 * Makes the built-in command families and connects them to the application. Installing the bridge
 * only registers a factory; when that runs, it creates a Bridge and hands it a second function,
 * which builds the family list from the bridge's own services.
 */
#include "app/shell_assembly.h"

// family includes
#include "commands/app/app_plugin.h"
#include "commands/event/event_plugin.h"
#include "commands/image/image_plugin.h"
#include "commands/menu/menu_plugin.h"
#include "commands/path/path_plugin.h"
#include "commands/resources/resources_plugin.h"
#include "commands/webview/webview_plugin.h"
#include "commands/window/window_plugin.h"

namespace veltrane {

std::vector<std::unique_ptr<Plugin>> builtin_plugins(const FamilyServices& services) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  // Registration order is page-script order.
  plugins.push_back(std::make_unique<PathPlugin>(services.context));
  plugins.push_back(std::make_unique<EventPlugin>(services.events));
  plugins.push_back(std::make_unique<WindowPlugin>());
  plugins.push_back(std::make_unique<WebviewPlugin>());
  plugins.push_back(std::make_unique<AppPlugin>());
  plugins.push_back(std::make_unique<ResourcesPlugin>());
  plugins.push_back(std::make_unique<ImagePlugin>());
  plugins.push_back(std::make_unique<MenuPlugin>(services.channels));
  return plugins;
}

void install_bridge(Application::Builder& builder) {
  // Neither function captures anything: the application and the services arrive as arguments, so
  // nothing local to this call has to stay alive until they run.
  builder.set_hooks_factory([](Application& app) -> std::unique_ptr<ShellHooks> {
    return std::make_unique<Bridge>(app, [](const BridgeServices& services) {
      return builtin_plugins(FamilyServices{services.app.context(), services.events, services.channels});
    });
  });
}

}  // namespace veltrane
