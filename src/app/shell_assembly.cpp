#include "app/shell_assembly.h"

// family includes

namespace veltrane {

std::vector<std::unique_ptr<Plugin>> builtin_plugins([[maybe_unused]] const BridgeServices& services) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  // Registration order is page-script order.
  // family: path
  // family: event
  // family: window
  // family: webview
  // family: app
  // family: resources
  // family: image
  // family: menu
  return plugins;
}

void install_bridge(Application::Builder& builder) {
  builder.set_hooks_factory(
      [](Application& app) -> std::unique_ptr<ShellHooks> { return std::make_unique<Bridge>(app, builtin_plugins); });
}

}  // namespace veltrane
