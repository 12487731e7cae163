/*
 * Finds a call's named arguments and words the failures, naming both key and command.
 */
#include "support/arguments.h"

#include <fmt/format.h>

namespace veltrane {

Error invalid_args(std::string_view key, std::string_view command, std::string_view message) {
  return fail(fmt::format("invalid args `{}` for command `{}`: {}", key, command, message));
}

// The pointer leads into m_body, so it lasts only as long as this object. A bytes body fails even
// for an optional key, while JSON that is not an object counts as lacking the key.
Result<const Json*> Arguments::lookup(std::string_view key, Presence presence) const {
  if (is_bytes()) {
    return invalid_args(key, m_command,
                        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                    m_command, key));
  }
  const auto& json = std::get<Json>(m_body);
  if (json.is_object()) {
    auto it = json.find(key);
    if (it != json.end()) return &*it;
  }
  if (presence == Presence::Optional) return static_cast<const Json*>(nullptr);
  return invalid_args(key, m_command, fmt::format("command {} missing required key {}", m_command, key));
}

}  // namespace veltrane
