#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bridge/channel_data_queue.h"
#include "bridge/dispatcher.h"
#include "bridge/event_bus.h"
#include "bridge/page_channel.h"
#include "bridge/page_scripts.h"
#include "bridge/plugin.h"
#include "shell/shell_hooks.h"

namespace veltrane {

class Application;

// What the command families share with the bridge.
struct BridgeServices {
  Application& app;
  std::shared_ptr<EventBus> events;
  ChannelContext channels;
};

// The bridge as the shell sees it: page scripts, both transports, and shell events turned into
// page events.
class Bridge final : public ShellHooks {
 public:
  using PluginFactory = std::function<std::vector<std::unique_ptr<Plugin>>(const BridgeServices&)>;

  // The families come from `make_plugins` in registration order; the channel family is added last.
  Bridge(Application& app, const PluginFactory& make_plugins);

  std::vector<std::string> page_scripts(const Webview& webview) override;
  void on_ipc_request(SchemeRequest request) override;
  void on_script_message(Webview& webview, std::string message) override;
  bool keeps_window_open(Window& window) override;
  void on_shell_event(ShellEvent event, Window& window, Webview* webview, const Json& payload) override;
  void on_window_created(Window& window) override;
  void on_webview_created(Webview& webview) override;
  void on_document_committed(Webview& webview, const DocumentCommit& commit) override;
  void on_document_message(Webview& webview, std::string message) override;
  void on_window_destroyed(Window& window) override;

  const BridgeServices& services() const { return m_services; }
  // The one road from a parsed call to a family; tests send their calls down it too.
  Dispatcher& dispatcher() { return *m_dispatcher; }

 private:
  Application& m_app;
  BridgeServices m_services;
  std::unique_ptr<Dispatcher> m_dispatcher;
  std::unique_ptr<PageScripts> m_scripts;
};

}  // namespace veltrane
