#include "bridge/value_script.h"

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

}  // namespace

Result<std::string> value_script(std::string_view json_text) {
  auto facts = check_json_text(json_text);
  if (!facts) return facts.take_error();
  bool structured = !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
  bool large = structured && json_text.size() > kValueScriptParseThreshold;
  if (!large && !facts->has_proto_key) return std::string(json_text);
  std::size_t size = parse_form_size(json_text);
  if (size >= kValueScriptMaxParseForm) return std::string(json_text);

  std::string script;
  script.reserve(size);
  script += kParseOpen;
  for (char c : json_text) {
    auto escape = escape_of(c);
    if (escape.empty())
      script += c;
    else
      script += escape;
  }
  script += kParseClose;
  return script;
}

std::string run_callback_script(CallbackId id, std::string_view value_script) {
  return fmt::format("window.__SHELL_INTERNALS__.runCallback({}, {})", id, value_script);
}

}  // namespace veltrane
