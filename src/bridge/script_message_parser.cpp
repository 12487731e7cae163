#include "bridge/script_message_parser.h"

#include <fmt/format.h>

#include "bridge/json_text.h"
#include "support/decode.h"

namespace veltrane {

namespace {

Result<Headers> decode_headers(const Json& options) {
  Headers headers;
  auto it = options.find("headers");
  if (it == options.end() || it->is_null()) return headers;
  if (!it->is_object()) return invalid_type(*it, "a map");
  for (const auto& [name, value] : it->items()) {
    VELTRANE_TRY(text, decode<std::string>(value));
    headers.add(name, std::move(text));
  }
  return headers;
}

}  // namespace

Result<ScriptMessage> parse_script_message(std::string_view text) {
  VELTRANE_TRY(root, parse_json_text(text));
  if (!root.is_object()) return invalid_type(root, "struct Message");
  VELTRANE_TRY(cmd, decode_field<std::string>(root, "cmd"));
  VELTRANE_TRY(callback, decode_field<CallbackId>(root, "callback"));
  VELTRANE_TRY(error, decode_field<CallbackId>(root, "error"));
  VELTRANE_TRY(payload, decode_field<Json>(root, "payload"));
  ScriptMessage message;
  message.cmd = std::move(cmd);
  message.callback = callback;
  message.error = error;
  message.payload = std::move(payload);

  if (auto options = root.find("options"); options != root.end() && !options->is_null()) {
    if (!options->is_object()) return invalid_type(*options, "struct Options");
    VELTRANE_TRY(headers, decode_headers(*options));
    VELTRANE_TRY(blocked, decode_optional_field<bool>(*options, "customProtocolIpcBlocked"));
    message.headers = std::move(headers);
    message.custom_protocol_ipc_blocked = blocked.value_or(false);
  }

  VELTRANE_TRY(invoke_key, decode_field<std::string>(root, "__SHELL_INVOKE_KEY__"));
  message.invoke_key = std::move(invoke_key);
  return message;
}

std::string_view written_invoke_key(std::string_view text) {
  constexpr std::string_view member = R"("__SHELL_INVOKE_KEY__":")";
  std::size_t start = text.rfind(member);
  if (start == std::string_view::npos) return {};
  std::string_view rest = text.substr(start + member.size());
  std::size_t end = rest.find('"');
  return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

std::string console_error_script(std::string_view text) {
  return fmt::format("console.error({})", json_string_literal(text));
}

}  // namespace veltrane
