/*
 * Turns the channel id header into a removal from the calling web view's queue, so a second fetch
 * of the same id fails.
 */
#include "bridge/channel_fetch.h"

#include "bridge/header_value.h"

namespace veltrane {

Result<ChannelPayload> fetch_channel_data(ChannelDataQueue& queue, std::string_view webview_label,
                                          const Headers& headers) {
  auto value = headers.get(kChannelIdHeader);
  std::optional<ChannelDataId> id;
  // A missing, unprintable or non-numeric value leaves the id empty, and all three give the same
  // error.
  if (value && is_visible_text(*value)) id = parse_decimal_u32(*value);
  if (!id) return fail(std::string(kMissingChannelIdText));
  auto payload = queue.take(webview_label, *id);
  if (!payload) return fail(std::string(kChannelDataNotFoundText));
  return std::move(*payload);
}

}  // namespace veltrane
