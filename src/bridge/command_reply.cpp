/*
 * Builds failure replies and looks up request headers.
 */
#include "bridge/command_reply.h"

#include "bridge/command_call.h"

#include <glib.h>

namespace veltrane {

CommandReply CommandReply::failure(std::string_view message) {
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
  // throw while reporting an error.
  return {Kind::Failure, Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
  for (const auto& [key, value] : m_entries)
    if (key.size() == name.size() && g_ascii_strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  return std::nullopt;
}

}  // namespace veltrane
