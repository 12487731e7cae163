#pragma once

#include <memory>

#include "bridge/event_bus.h"
#include "bridge/plugin.h"

namespace veltrane {

// The family "event": "listen", "unlisten", "emit" and "emit_to".
class EventPlugin final : public Plugin {
 public:
  explicit EventPlugin(std::shared_ptr<EventBus> events);

  std::string_view name() const override;
  // Defines __SHELL_EVENT_PLUGIN_INTERNALS__ and names the document to the native side.
  std::string page_script() const override;
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;

 private:
  CommandTable m_commands;
};

}  // namespace veltrane
