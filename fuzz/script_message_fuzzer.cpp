#include "bridge/json_text.h"
#include "bridge/script_message_parser.h"
#include "fuzz_check.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

// What console_error_script(text) hands to console.error, read back as the script would.
std::string console_error_argument(std::string_view script) {
  constexpr std::string_view open = "console.error(";
  check(script.starts_with(open) && script.ends_with(")"), "the error script is one console.error call");
  auto literal = script.substr(open.size(), script.size() - open.size() - 1);
  auto value = parse_json_text(literal);
  check(value && value->is_string(), "console.error gets one string literal", literal);
  return value->get<std::string>();
}

void check_message(const Json& root, const ScriptMessage& message) {
  check(root.at("cmd") == message.cmd && root.at("callback") == message.callback &&
            root.at("error") == message.error && root.at("payload") == message.payload &&
            root.at("__SHELL_INVOKE_KEY__") == message.invoke_key,
        "the members are kept as sent");
  auto options = root.find("options");
  bool has_options = options != root.end() && options->is_object();
  auto blocked = has_options ? options->find("customProtocolIpcBlocked") : root.end();
  bool sent_blocked =
      has_options && blocked != options->end() && blocked->is_boolean() && blocked->get<bool>();
  check(message.custom_protocol_ipc_blocked == sent_blocked, "customProtocolIpcBlocked defaults to false");
  std::size_t sent_headers = 0;
  if (has_options && options->contains("headers") && (*options)["headers"].is_object())
    sent_headers = (*options)["headers"].size();
  check(message.headers.entries().size() == sent_headers, "every header is kept");
  for (const auto& [name, value] : message.headers.entries())
    check((*options)["headers"].at(name) == value, "header values are kept", name);
}

// Ends with " at line L, column C".
bool names_line_and_column(std::string_view message) {
  auto at = message.rfind(" at line ");
  if (at == std::string_view::npos) return false;
  auto rest = message.substr(at + 9);
  auto comma = rest.find(", column ");
  if (comma == std::string_view::npos || comma == 0) return false;
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(rest.substr(0, comma)) && digits(rest.substr(comma + 9));
}

}  // namespace

// A posted text either parses to a message that holds what it said, or fails with a reader
// message that the console script carries to the page intact.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = text_of(data, size);
  auto message = parse_script_message(text);
  if (message) {
    check_message(Json::parse(text), *message);
    return 0;
  }
  const auto& error = message.error().message;
  bool from_json = parse_json_text(text).ok();
  check(from_json ? is_decode_message(error) : is_json_reader_message(error),
        "failures are the JSON reader's or the decoder's", error);
  if (from_json) check(names_line_and_column(error), "a decoder's failure names the line and column", error);
  // The reader quotes the bytes it stopped at, which need not be UTF-8; the script literal
  // replaces those and must carry everything else unchanged.
  auto shown = "JSON error: " + error;
  auto argument = console_error_argument(console_error_script(shown));
  check(is_utf8(shown) ? argument == shown : is_utf8(argument) && argument.starts_with("JSON error: "),
        "the console shows the failure text", argument);
  return 0;
}
