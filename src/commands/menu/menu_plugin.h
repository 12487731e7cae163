#pragma once

#include <memory>
#include <string_view>

#include "bridge/page_channel.h"
#include "bridge/plugin.h"

namespace veltrane {

// The `menu` family: native menus that the page builds, shows as menu bars or context menus,
// changes, and hears activations of through channels. `popup`, `set_as_app_menu` and
// `set_as_window_menu` run as tasks that post their work to the main thread; the other commands
// run at once on the main thread.
class MenuPlugin final : public Plugin {
 public:
  // Activations reach the page through channels made with `channels`.
  explicit MenuPlugin(ChannelContext channels);
  ~MenuPlugin() override;

  std::string_view name() const override { return "menu"; }
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;
  void on_window_created(Window& window) override;

  struct State;

 private:
  std::shared_ptr<State> m_state;
  CommandTable m_commands;
};

}  // namespace veltrane
