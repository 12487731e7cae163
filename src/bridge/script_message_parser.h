#pragma once

#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// One invoke message posted on the "ipc" script-message channel.
struct ScriptMessage {
  std::string cmd;
  CallbackId callback = 0;
  CallbackId error = 0;
  Json payload;
  Headers headers;                           // options.headers
  bool custom_protocol_ipc_blocked = false;  // options.customProtocolIpcBlocked
  std::string invoke_key;                    // __SHELL_INVOKE_KEY__
};

// Reads the posted text; other members are ignored and "options" may be absent. A failure carries
// the JSON reader's message with the line and column where it was found, which the handler shows
// as "JSON error: {}".
Result<ScriptMessage> parse_script_message(std::string_view text);

// The invoke key as the bridge's transport writes it, found without parsing: the text between the
// quotes of the last `"__SHELL_INVOKE_KEY__":"..."` member (the transport writes that member last,
// and inside a JSON string its quotes would be escaped). Empty when there is none.
std::string_view written_invoke_key(std::string_view text);

// A script that calls console.error with `text` as its one string argument.
std::string console_error_script(std::string_view text);

}  // namespace veltrane
