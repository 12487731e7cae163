#pragma once

#include <memory>

#include "bridge/channel_data_queue.h"
#include "bridge/plugin.h"

namespace veltrane {

// The bridge's own family "__SHELL_CHANNEL__": the page fetches queued channel payloads with it.
class ChannelPlugin final : public Plugin {
 public:
  explicit ChannelPlugin(std::shared_ptr<ChannelDataQueue> queue) : m_queue(std::move(queue)) {}

  std::string_view name() const override;
  bool handle(Invocation& invocation) override;

 private:
  std::shared_ptr<ChannelDataQueue> m_queue;
};

}  // namespace veltrane
