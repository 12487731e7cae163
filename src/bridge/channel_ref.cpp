/*
 * Reads a channel reference out of a command argument: "__CHANNEL__:7" gives callback id 7.
 */
#include "bridge/channel_ref.h"

#include <fmt/format.h>

#include "bridge/header_value.h"

namespace veltrane {

Result<CallbackId> parse_channel_ref(std::string_view text) {
  if (!text.starts_with(kChannelRefPrefix)) return fail("invalid channel string");
  auto id = parse_decimal_u32(text.substr(kChannelRefPrefix.size()));
  if (!id) return fail("invalid channel ID");
  return *id;
}

Result<ChannelRef> Decoder<ChannelRef>::decode(const Json& value) {
  VELTRANE_TRY(text, veltrane::decode<std::string>(value));
  // The parser's own message is dropped for one that quotes the text received and the expected
  // format; a value that isn't a string fails earlier, with the decoder's error.
  auto id = parse_channel_ref(text);
  if (!id) {
    return fail(fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", text,
                            kChannelRefPrefix));
  }
  return ChannelRef{*id};
}

}  // namespace veltrane
