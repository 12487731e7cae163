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

// A request body or script message larger than this is parsed only after its invoke key has been
// admitted: any frame can post megabytes with a made-up key, and parsing them would stall the
// main thread. Smaller ones are parsed first, so that their errors are answered as before.
inline constexpr std::size_t kKeyBeforeParseSize = 64 * 1024;

// The only road from a parsed call to a family: the access decision first, then routing.
// Every call gets exactly one reply through `sink`, except a call whose invoke key does not
// match, whose sink is dropped unused on purpose (a scheme request then fails as a load).
class Dispatcher {
 public:
  Dispatcher(Application& app, AccessDecision decision, std::vector<std::unique_ptr<Plugin>> plugins);

  void dispatch(CommandCall call, const std::shared_ptr<Webview>& webview, Resolver::Sink sink);

  // The decision's invoke-key check, for transports that look at the key before parsing a body.
  bool admits_key(std::string_view presented) const { return m_decision.admits_key(presented); }

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return m_plugins; }

 private:
  Plugin* find(std::string_view name) const;

  Application& m_app;
  AccessDecision m_decision;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
};

}  // namespace veltrane
