#pragma once

#include <memory>
#include <vector>

#include "bridge/command_call.h"
#include "bridge/plugin.h"
#include "bridge/resolver.h"
#include "permissions/access_decision.h"

namespace veltrane {

class Application;
class Webview;

// The only road from a parsed call to a family: the access decision first, then routing.
// Every call gets exactly one reply through `sink`, except a call whose invoke key does not
// match, whose sink is dropped unused on purpose.
class Dispatcher {
 public:
  Dispatcher(Application& app, AccessDecision decision, std::vector<std::unique_ptr<Plugin>> plugins);

  void dispatch(CommandCall call, const std::shared_ptr<Webview>& webview, Resolver::Sink sink);

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return m_plugins; }

 private:
  Plugin* find(std::string_view name) const;

  Application& m_app;
  AccessDecision m_decision;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
};

}  // namespace veltrane
