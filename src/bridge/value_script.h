#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "support/result.h"

namespace veltrane {

// Structured texts above this size are handed to JSON.parse, which the page reads faster than
// a literal of the same size.
inline constexpr std::size_t kValueScriptParseThreshold = 10'240;
// The JSON.parse form is given up when it would reach the engine's string size limit.
inline constexpr std::size_t kValueScriptMaxParseForm = (std::size_t{1} << 30) - 2;

// The script expression that evaluates to the value of `json_text`: the text itself, or JSON.parse
// of it when it is large or has a "__proto__" member (a literal would make that the prototype).
// Fails with the JSON reader's message when the text is not valid JSON.
Result<std::string> value_script(std::string_view json_text);

// window.__SHELL_INTERNALS__.runCallback(<id>, <value>)
std::string run_callback_script(CallbackId id, std::string_view value_script);

// run_callback_script(id, value_script(json_text)), written in one go.
Result<std::string> run_callback_value_script(CallbackId id, std::string_view json_text);

}  // namespace veltrane
