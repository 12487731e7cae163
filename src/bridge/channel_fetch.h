#pragma once

#include <string_view>

#include "bridge/channel_data_queue.h"
#include "bridge/channel_payload.h"
#include "bridge/command_call.h"
#include "permissions/access_decision.h"
#include "support/result.h"

namespace veltrane {

inline constexpr std::string_view kChannelPluginName = "__SHELL_CHANNEL__";
inline constexpr std::string_view kChannelIdHeader = "Shell-Channel-Id";

inline constexpr std::string_view kMissingChannelIdText = "missing channel id header";
inline constexpr std::string_view kChannelDataNotFoundText = "data not found";

// The fetch command: removes and returns the payload that `Shell-Channel-Id` names in the
// calling web view's part of the queue.
Result<ChannelPayload> fetch_channel_data(ChannelDataQueue& queue, std::string_view webview_label,
                                          const Headers& headers);

}  // namespace veltrane
