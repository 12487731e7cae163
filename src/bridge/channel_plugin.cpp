#include "bridge/channel_plugin.h"

#include "bridge/channel_fetch.h"
#include "bridge/invocation.h"

namespace veltrane {

std::string_view ChannelPlugin::name() const { return kChannelPluginName; }

bool ChannelPlugin::handle(Invocation& invocation) {
  if (invocation.command() != "fetch") return false;
  auto payload = fetch_channel_data(*m_queue, invocation.webview()->label(), invocation.headers());
  if (!payload) {
    invocation.resolver().reject(payload.error());
  } else if (auto* json = std::get_if<JsonText>(&*payload)) {
    invocation.resolver().resolve_json_text(std::move(json->text));
  } else {
    invocation.resolver().resolve_bytes(std::get<Bytes>(std::move(*payload)));
  }
  return true;
}

}  // namespace veltrane
