#include "bridge/script_message_parser.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "bridge/json_position.h"
#include "bridge/json_text.h"
#include "support/decode.h"

namespace veltrane {

namespace {

using Path = std::vector<std::string>;

// Reads the members of the posted text; every failure names where in the text it was found.
class MessageReader {
 public:
  explicit MessageReader(std::string_view text) : m_text(text) {}

  Error at(const Path& path, Error error) const {
    error.message += position_suffix(json_value_end(m_text, path));
    return error;
  }

  // Member `key` of the object at `parent`; absent fails at the end of that object.
  template <typename T>
  Result<T> field(const Json& object, const Path& parent, const std::string& key) const {
    auto it = object.find(key);
    if (it == object.end()) return at(parent, missing_field(key));
    return value<T>(*it, with(parent, key));
  }

  // As field(), but absent or null gives nullopt.
  template <typename T>
  Result<std::optional<T>> optional_field(const Json& object, const Path& parent,
                                          const std::string& key) const {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<T>{};
    VELTRANE_TRY(read, value<T>(*it, with(parent, key)));
    return std::optional<T>{std::move(read)};
  }

  template <typename T>
  Result<T> value(const Json& json, const Path& path) const {
    auto read = decode<T>(json);
    if (!read) return at(path, read.take_error());
    return read;
  }

  Result<Headers> headers(const Json& options, const Path& options_path) const {
    Headers headers;
    auto it = options.find("headers");
    if (it == options.end() || it->is_null()) return headers;
    Path path = with(options_path, "headers");
    if (!it->is_object()) return at(path, invalid_type(*it, "a map"));
    for (const auto& [name, value] : it->items()) {
      VELTRANE_TRY(text, this->value<std::string>(value, with(path, name)));
      headers.add(name, std::move(text));
    }
    return headers;
  }

 private:
  static Path with(Path path, const std::string& key) {
    path.push_back(key);
    return path;
  }

  std::string_view m_text;
};

}  // namespace

Result<ScriptMessage> parse_script_message(std::string_view text) {
  VELTRANE_TRY(root, parse_json_text(text));
  MessageReader reader(text);
  const Path top;
  if (!root.is_object()) return reader.at(top, invalid_type(root, "struct Message"));
  VELTRANE_TRY(cmd, reader.field<std::string>(root, top, "cmd"));
  VELTRANE_TRY(callback, reader.field<CallbackId>(root, top, "callback"));
  VELTRANE_TRY(error, reader.field<CallbackId>(root, top, "error"));
  VELTRANE_TRY(payload, reader.field<Json>(root, top, "payload"));
  ScriptMessage message;
  message.cmd = std::move(cmd);
  message.callback = callback;
  message.error = error;
  message.payload = std::move(payload);

  if (auto options = root.find("options"); options != root.end() && !options->is_null()) {
    const Path options_path{"options"};
    if (!options->is_object()) return reader.at(options_path, invalid_type(*options, "struct Options"));
    VELTRANE_TRY(headers, reader.headers(*options, options_path));
    VELTRANE_TRY(blocked, reader.optional_field<bool>(*options, options_path, "customProtocolIpcBlocked"));
    message.headers = std::move(headers);
    message.custom_protocol_ipc_blocked = blocked.value_or(false);
  }

  VELTRANE_TRY(invoke_key, reader.field<std::string>(root, top, "__SHELL_INVOKE_KEY__"));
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
