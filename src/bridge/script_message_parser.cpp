#include "bridge/script_message_parser.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "bridge/json_position.h"
#include "bridge/json_text.h"
#include "bridge/json_tree_builder.h"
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


// Reads a message as the bridge's transport writes it in the reader's one pass, with its members
// taken in place and only the payload built as a tree. Whatever it does not expect (a member of
// another type or named twice, a missing member, a syntax error, deep nesting) makes it give up,
// and the full reader below reads the text again and names the failure; so a message it accepts
// reads exactly as the full reader would read it.
class WellFormedMessage {
 public:
  std::optional<ScriptMessage> read(std::string_view text) {
    if (!Json::sax_parse(text, this) || (m_seen & kRequired) != kRequired) return std::nullopt;
    return std::move(m_message);
  }

  bool null() {
    if (in_payload()) return feed([](JsonTreeBuilder& payload) { return payload.null(); });
    return scalar(Scalar::Null);
  }
  bool boolean(bool value) {
    if (in_payload()) return feed([&](JsonTreeBuilder& payload) { return payload.boolean(value); });
    if (m_place == Place::Options && m_option == Option::Blocked) {
      m_message.custom_protocol_ipc_blocked = value;
      return true;
    }
    return scalar(Scalar::Other);
  }
  bool number_integer(Json::number_integer_t value) {
    if (in_payload()) return feed([&](JsonTreeBuilder& payload) { return payload.number_integer(value); });
    return scalar(Scalar::Other);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (in_payload()) return feed([&](JsonTreeBuilder& payload) { return payload.number_unsigned(value); });
    if (m_place == Place::Root && (m_member == Member::Callback || m_member == Member::Error)) {
      if (value > std::numeric_limits<CallbackId>::max()) return false;
      (m_member == Member::Callback ? m_message.callback : m_message.error) = static_cast<CallbackId>(value);
      return true;
    }
    return scalar(Scalar::Other);
  }
  bool number_float(Json::number_float_t value, const std::string& text) {
    if (in_payload()) return feed([&](JsonTreeBuilder& payload) { return payload.number_float(value, text); });
    return scalar(Scalar::Other);
  }
  bool string(std::string& value) {
    if (in_payload()) return feed([&](JsonTreeBuilder& payload) { return payload.string(value); });
    if (m_place == Place::Root && m_member == Member::Cmd) {
      m_message.cmd = std::move(value);
      return true;
    }
    if (m_place == Place::Root && m_member == Member::Key) {
      m_message.invoke_key = std::move(value);
      return true;
    }
    if (m_place == Place::Headers) {
      for (const auto& [name, _] : m_message.headers.entries())
        if (name == m_header) return false;
      m_message.headers.add(std::move(m_header), std::move(value));
      return true;
    }
    return scalar(Scalar::Other);
  }
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) {
    if (in_payload()) return feed([](JsonTreeBuilder& payload) { return payload.start_object(0); });
    switch (m_place) {
      case Place::Start:
        m_place = Place::Root;
        return true;
      case Place::Root:
        if (m_member == Member::Options) {
          m_place = Place::Options;
          return true;
        }
        return m_member == Member::Other && skip();
      case Place::Options:
        if (m_option == Option::Headers) {
          m_place = Place::Headers;
          return true;
        }
        return m_option == Option::Other && skip();
      case Place::Skipped:
        return skip();
      default:
        return false;
    }
  }
  bool start_array(std::size_t) {
    if (in_payload()) return feed([](JsonTreeBuilder& payload) { return payload.start_array(0); });
    bool unread = m_place == Place::Skipped || (m_place == Place::Root && m_member == Member::Other) ||
                  (m_place == Place::Options && m_option == Option::Other);
    return unread && skip();
  }
  bool end_object() {
    if (in_payload()) return feed([](JsonTreeBuilder& payload) { return payload.end_object(); });
    return end();
  }
  bool end_array() {
    if (in_payload()) return feed([](JsonTreeBuilder& payload) { return payload.end_array(); });
    return end();
  }

  bool key(std::string& name) {
    switch (m_place) {
      case Place::Payload:
        return m_payload.key(name);
      case Place::Root:
        m_member = member_named(name);
        return m_member == Member::Other || take(static_cast<unsigned>(m_member));
      case Place::Options:
        m_option = name == "headers"                    ? Option::Headers
                   : name == "customProtocolIpcBlocked" ? Option::Blocked
                                                        : Option::Other;
        return m_option == Option::Other || take(static_cast<unsigned>(m_option) << 8);
      case Place::Headers:
        m_header = std::move(name);
        return true;
      case Place::Skipped:
        return true;
      default:
        return false;
    }
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

 private:
  enum class Place { Start, Root, Options, Headers, Payload, Skipped };
  // Each named member has a bit of its own in m_seen; options' members in the second byte.
  enum class Member : unsigned { Other = 0, Cmd = 1, Callback = 2, Error = 4, Payload = 8, Options = 16, Key = 32 };
  enum class Option : unsigned { Other = 0, Headers = 1, Blocked = 2 };
  enum class Scalar { Null, Other };
  static constexpr unsigned kRequired = 1 | 2 | 4 | 8 | 32;

  static Member member_named(std::string_view name) {
    if (name == "cmd") return Member::Cmd;
    if (name == "callback") return Member::Callback;
    if (name == "error") return Member::Error;
    if (name == "payload") return Member::Payload;
    if (name == "options") return Member::Options;
    if (name == "__SHELL_INVOKE_KEY__") return Member::Key;
    return Member::Other;
  }

  // A member named twice is left to the full reader, which keeps the last of them.
  bool take(unsigned bit) {
    if (m_seen & bit) return false;
    m_seen |= bit;
    return true;
  }

  // A scalar where a member of ours is read: null for the options (or an option) means not
  // given; an unknown member's value is ignored; anything else is not ours to judge.
  bool scalar(Scalar kind) {
    switch (m_place) {
      case Place::Root:
        return m_member == Member::Other || (m_member == Member::Options && kind == Scalar::Null);
      case Place::Options:
        return m_option == Option::Other || kind == Scalar::Null;
      case Place::Skipped:
        return true;
      default:
        return false;
    }
  }

  // The payload's events go to its builder, from its first to the one that completes it.
  bool in_payload() const {
    return m_place == Place::Payload || (m_place == Place::Root && m_member == Member::Payload);
  }

  template <typename Event>
  bool feed(Event event) {
    m_place = Place::Payload;
    if (!event(m_payload)) return false;
    if (m_payload.complete()) {
      m_message.payload = m_payload.take();
      m_place = Place::Root;
      m_member = Member::Other;
    }
    return true;
  }

  // Goes into a container of a member that is not read, counting the nesting.
  bool skip() {
    if (m_place != Place::Skipped) {
      m_skipped_from = m_place;
      m_place = Place::Skipped;
    }
    return ++m_skipped_depth + depth_outside_skip() <= kMaxJsonDepth;
  }

  std::size_t depth_outside_skip() const {
    return m_skipped_from == Place::Root ? 1 : m_skipped_from == Place::Options ? 2 : 0;
  }

  bool end() {
    switch (m_place) {
      case Place::Skipped:
        if (--m_skipped_depth == 0) m_place = m_skipped_from;
        return true;
      case Place::Headers:
        m_place = Place::Options;
        return true;
      case Place::Options:
        m_place = Place::Root;
        return true;
      case Place::Root:
        m_place = Place::Start;
        return true;
      default:
        return false;
    }
  }

  ScriptMessage m_message;
  unsigned m_seen = 0;
  Place m_place = Place::Start;
  Member m_member = Member::Other;
  Option m_option = Option::Other;
  std::string m_header;
  // The payload sits inside the message's own object.
  JsonTreeBuilder m_payload{kMaxJsonDepth - 1};
  Place m_skipped_from = Place::Root;
  std::size_t m_skipped_depth = 0;
};

// The envelope of a call without options of its own, exactly as the transport writes it, read by
// position: only the payload goes through the JSON reader. The text around the payload is fixed
// but for the command, the two ids and the key, so a text of this shape whose payload reads is the
// message the readers below would make of it; any other text is left to them.
class TransportEnvelope {
 public:
  explicit TransportEnvelope(std::string_view text) : m_rest(text) {}

  std::optional<ScriptMessage> read() {
    ScriptMessage message;
    std::string_view cmd, key;
    if (!literal(R"({"cmd":")") || !plain_text(cmd) || !literal(R"(","callback":)") ||
        !id(message.callback) || !literal(R"(,"error":)") || !id(message.error) ||
        !literal(R"(,"payload":)") || !key_at_end(key) ||
        !options_at_end(message.custom_protocol_ipc_blocked))
      return std::nullopt;
    // What is left is the payload. Inside the message's object, it has one level less to nest.
    if (m_rest == "{}") {
      message.payload = Json::object();
    } else {
      JsonTreeBuilder builder(kMaxJsonDepth - 1);
      if (!Json::sax_parse(m_rest, &builder)) return std::nullopt;
      message.payload = builder.take();
    }
    message.cmd = cmd;
    message.invoke_key = key;
    return message;
  }

 private:
  bool literal(std::string_view expected) {
    if (!m_rest.starts_with(expected)) return false;
    m_rest.remove_prefix(expected.size());
    return true;
  }

  // Printable ASCII without escapes up to the closing quote, which stays in the rest.
  static bool plain(char c) { return c >= 0x20 && c <= 0x7e && c != '\\' && c != '"'; }

  bool plain_text(std::string_view& read) {
    std::size_t end = 0;
    while (end < m_rest.size() && plain(m_rest[end])) ++end;
    if (end == m_rest.size() || m_rest[end] != '"') return false;
    read = m_rest.substr(0, end);
    m_rest.remove_prefix(end);
    return true;
  }

  // A callback id as JSON writes one: decimal digits without a leading zero, at most 2^32 - 1.
  bool id(CallbackId& read) {
    std::size_t end = 0;
    std::uint64_t value = 0;
    while (end < m_rest.size() && end < 11 && m_rest[end] >= '0' && m_rest[end] <= '9')
      value = value * 10 + static_cast<unsigned>(m_rest[end++] - '0');
    if (end == 0 || (end > 1 && m_rest[0] == '0') || value > std::numeric_limits<CallbackId>::max())
      return false;
    read = static_cast<CallbackId>(value);
    m_rest.remove_prefix(end);
    return true;
  }

  // The key, the last member, taken from the end of the text.
  bool key_at_end(std::string_view& read) {
    constexpr std::string_view close = R"("})";
    constexpr std::string_view member = R"(},"__SHELL_INVOKE_KEY__":")";
    if (!m_rest.ends_with(close)) return false;
    m_rest.remove_suffix(close.size());
    std::size_t start = m_rest.size();
    while (start > 0 && plain(m_rest[start - 1])) --start;
    read = m_rest.substr(start);
    m_rest.remove_suffix(read.size());
    if (!m_rest.ends_with(member)) return false;
    m_rest.remove_suffix(member.size());
    return true;
  }

  // The options as a call without its own has them, between the payload and the key.
  bool options_at_end(bool& blocked) {
    constexpr std::string_view flag = R"(,"options":{"customProtocolIpcBlocked":)";
    for (bool value : {true, false}) {
      std::string_view written = value ? "true" : "false";
      if (!m_rest.ends_with(written)) continue;
      m_rest.remove_suffix(written.size());
      if (!m_rest.ends_with(flag)) return false;
      m_rest.remove_suffix(flag.size());
      blocked = value;
      return true;
    }
    return false;
  }

  std::string_view m_rest;
};

}  // namespace

Result<ScriptMessage> parse_script_message(std::string_view text) {
  if (auto message = TransportEnvelope(text).read()) return std::move(message).value();
  if (auto message = WellFormedMessage().read(text)) return std::move(message).value();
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
