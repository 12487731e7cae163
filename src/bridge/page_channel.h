#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bridge/channel_data_queue.h"
#include "bridge/channel_payload.h"
#include "bridge/command_call.h"
#include "support/script_target.h"

namespace veltrane {

// Payloads below these sizes travel inside the evaluated script; larger ones are queued and
// fetched over the scheme, where they are a plain HTTP body.
inline constexpr std::size_t kInlineJsonLimit = 8'192;
inline constexpr std::size_t kInlineBytesLimit = 1'024;

// The web view that now carries `label`, or nullptr. Must be safe from any thread.
using ScriptTargetLookup = std::function<std::shared_ptr<ScriptTarget>(const std::string& label)>;

// What sending needs besides the channel itself. Before a large payload is queued, the sender
// asks `find_target` whether the channel's web view is still the one living under its label:
// a payload queued for a web view that is gone (or was replaced under the same label) would
// never be fetched nor discarded.
struct ChannelContext {
  std::shared_ptr<ChannelDataQueue> queue;
  ScriptTargetLookup find_target;
};

// A page callback that the native side pushes indexed messages to (for example menu item
// events). Sends are safe from any thread and never block; indices are consecutive from 0 in the
// order of the send calls. Letting go of the channel sends the end notice with the count.
class PageChannel {
 public:
  PageChannel(CallbackId id, const std::shared_ptr<ScriptTarget>& target, ChannelContext context);
  ~PageChannel();
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  CallbackId id() const { return m_id; }
  // Messages for a web view that is gone are dropped.
  void send(ChannelPayload payload);

 private:
  CallbackId m_id;
  std::string m_label;
  std::weak_ptr<ScriptTarget> m_target;
  ChannelContext m_context;
  std::atomic<std::uint32_t> m_count{0};
};

// Sends a message-transport reply through the success callback `id` of the call from `target`:
// the page's callback receives the bare value, with no index and no end notice. Any thread.
void send_on_reply_channel(const ChannelContext& context, const std::shared_ptr<ScriptTarget>& target,
                           CallbackId id, ChannelPayload payload);

}  // namespace veltrane
