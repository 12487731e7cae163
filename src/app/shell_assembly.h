#pragma once

#include <memory>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/plugin.h"
#include "shell/application.h"

namespace veltrane {

// What the built-in families are made from. None of it needs a running application, so their
// tables can be read without starting anything (the command reference does).
struct FamilyServices {
  const ApplicationContext& context;
  std::shared_ptr<EventBus> events;
  ChannelContext channels;
};

// The built-in command families in registration order: path, event, window, webview, app,
// resources, image, menu (the bridge adds its channel family last).
std::vector<std::unique_ptr<Plugin>> builtin_plugins(const FamilyServices& services);

// Installs the bridge with the built-in families into `builder`.
void install_bridge(Application::Builder& builder);

}  // namespace veltrane
