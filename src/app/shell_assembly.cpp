#include "app/shell_assembly.h"

namespace veltrane {

std::vector<std::unique_ptr<Plugin>> builtin_plugins(const BridgeServices&) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  return plugins;
}

void install_bridge(Application::Builder& builder) {
  builder.set_hooks_factory(
      [](Application& app) -> std::unique_ptr<ShellHooks> { return std::make_unique<Bridge>(app, builtin_plugins); });
}

}  // namespace veltrane
