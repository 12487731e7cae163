#include "bridge/value_script.h"

#include <charconv>
#include <iterator>

#include <fmt/format.h>

#include "bridge/json_text.h"

namespace veltrane {

namespace {

constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";

// Line breaks are only whitespace between JSON tokens, but a raw one would end the
// single-quoted literal, so they are written as escapes too.
std::string_view escape_of(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\'':
      return "\\'";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return {};
  }
}

std::size_t parse_form_size(std::string_view text) {
  std::size_t size = kParseOpen.size() + kParseClose.size() + text.size();
  for (char c : text)
    if (!escape_of(c).empty()) ++size;
  return size;
}

// A string of printable ASCII without escapes, as most small results are: valid JSON as it stands,
// with no object in it, so it needs no check.
bool plain_string_literal(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (char c : text.substr(1, text.size() - 2))
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

constexpr std::string_view kRunCallbackOpen = "window.__SHELL_INTERNALS__.runCallback(";

// Writes the value script of `json_text` after what `script` holds already.
Result<void> append_value_script(std::string& script, std::string_view json_text) {
  if (plain_string_literal(json_text)) {
    script += json_text;
    return {};
  }
  auto facts = check_json_text(json_text);
  if (!facts) return facts.take_error();
  bool structured = !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
  bool large = structured && json_text.size() > kValueScriptParseThreshold;
  std::size_t size = large || facts->has_proto_key ? parse_form_size(json_text) : 0;
  if (size == 0 || size >= kValueScriptMaxParseForm) {
    script += json_text;
    return {};
  }
  script.reserve(script.size() + size);
  script += kParseOpen;
  for (char c : json_text) {
    auto escape = escape_of(c);
    if (escape.empty())
      script += c;
    else
      script += escape;
  }
  script += kParseClose;
  return {};
}

}  // namespace

Result<std::string> value_script(std::string_view json_text) {
  std::string script;
  if (auto written = append_value_script(script, json_text); !written) return written.take_error();
  return script;
}

std::string run_callback_script(CallbackId id, std::string_view value_script) {
  return fmt::format("{}{}, {})", kRunCallbackOpen, id, value_script);
}

Result<std::string> run_callback_value_script(CallbackId id, std::string_view json_text) {
  std::string script;
  // The opening, the id (at most ten digits), ", ", the text and ")" for the common small value.
  script.reserve(kRunCallbackOpen.size() + 13 + json_text.size());
  script += kRunCallbackOpen;
  char digits[10];
  script.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
  script += ", ";
  if (auto written = append_value_script(script, json_text); !written) return written.take_error();
  script += ')';
  return script;
}

}  // namespace veltrane
