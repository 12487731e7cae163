/*
 * Declares the single fetch command, which takes no page arguments and reads its id from the
 * request headers. The handler shares ownership of the queue, so the queue lives as long as the
 * command table does.
 */
#include "bridge/channel_plugin.h"

#include "bridge/channel_fetch.h"
#include "bridge/declared_command.h"

namespace veltrane {

std::string_view ChannelPlugin::name() const {
  return kChannelPluginName;
}

ChannelPlugin::ChannelPlugin(std::shared_ptr<ChannelDataQueue> queue)
    : m_commands{command(
          "fetch", arguments(), "the queued payload the `Shell-Channel-Id` header names: JSON, or bytes",
          at_once, [queue = std::move(queue)](const Invocation& call) -> Result<Reply> {
            VELTRANE_TRY(payload, fetch_channel_data(*queue, call.webview_label(), call.headers()));
            // Keeping the two forms apart lets JSON reach the page as JSON and bytes as raw bytes.
            if (auto* json = std::get_if<JsonText>(&payload)) return Reply(std::move(*json));
            return Reply(std::get<Bytes>(std::move(payload)));
          })} {}

std::vector<std::string> ChannelPlugin::error_texts() const {
  return {std::string(kMissingChannelIdText), std::string(kChannelDataNotFoundText)};
}

}  // namespace veltrane
