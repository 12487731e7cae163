#pragma once

#include <string_view>

#include "bridge/command_call.h"
#include "support/decode.h"
#include "support/result.h"

namespace veltrane {

inline constexpr std::string_view kChannelRefPrefix = "__CHANNEL__:";

// "__CHANNEL__:" and a callback id in decimal ("+" allowed once in front).
Result<CallbackId> parse_channel_ref(std::string_view text);

// A command argument naming one of the page's callbacks as a channel.
struct ChannelRef {
  CallbackId id = 0;
};

template <>
struct Decoder<ChannelRef> {
  static Result<ChannelRef> decode(const Json& value);
};
template <>
struct TypeWords<ChannelRef> {
  static constexpr std::string_view text = "string: a channel reference \"__CHANNEL__:<id>\"";
};

}  // namespace veltrane
