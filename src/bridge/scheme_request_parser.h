#pragma once

#include <string_view>

#include "bridge/command_call.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// Turns one POST to the "ipc" scheme into a call. `uri_path` is the request URI's path ("/" and
// the percent-encoded command key). The first problem ends parsing with its page-facing text.
// The method checks and the answers to failures belong to the scheme handler.
Result<CommandCall> parse_scheme_request(std::string_view uri_path, Headers headers, Bytes body);

}  // namespace veltrane
