#pragma once

#include <string>
#include <variant>

#include "support/json.h"

namespace veltrane {

// Serialised JSON, kept apart from raw bytes so the two success forms cannot be confused.
struct JsonText {
  std::string text;
  bool operator==(const JsonText&) const = default;
};

// What a channel carries: JSON text or raw bytes.
using ChannelPayload = std::variant<JsonText, Bytes>;

}  // namespace veltrane
