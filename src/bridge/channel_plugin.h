#pragma once

#include <memory>

#include "bridge/channel_data_queue.h"
#include "bridge/plugin.h"

namespace veltrane {

// The bridge's own family "__SHELL_CHANNEL__": the page fetches queued channel payloads with it.
class ChannelPlugin final : public Plugin {
 public:
  explicit ChannelPlugin(std::shared_ptr<ChannelDataQueue> queue);

  std::string_view name() const override;
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;

 private:
  CommandTable m_commands;
};

}  // namespace veltrane
