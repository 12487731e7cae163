/*
 * Runs the JSON library's event reader with one of two receivers: a builder that yields the value,
 * or a validator that only notes facts. Either keeps the message of a syntax error, stripped of
 * its tag, and that becomes the failure returned. A separate bracket scan runs only after a failed
 * build, to tell whether nesting is to blame.
 */
#include "bridge/json_text.h"

#include <fmt/format.h>

#include "bridge/json_tree_builder.h"

namespace veltrane {

std::string json_library_message(const Json::exception& error) {
  std::string_view text = error.what();
  // Only the first "] " ends the tag, so later brackets in the message stay; text without a tag is
  // returned whole.
  if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != std::string_view::npos)
    text.remove_prefix(end + 2);
  return std::string(text);
}

namespace {

// Finds where nesting first goes past kMaxJsonDepth, outside string literals.
Result<void> check_depth(std::string_view text) {
  std::size_t depth = 0, line = 1, column = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    ++column;
    if (c == '\n') {
      ++line;
      // The newline itself belongs to the line it ends; the next character becomes column 1.
      column = 0;
    }
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth)
        return fail(fmt::format("parse error at line {}, column {}: nesting deeper than {} levels", line,
                                column, kMaxJsonDepth));
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The text may be malformed here, so a closer without an opener is ignored instead of
      // wrapping the unsigned count.
      --depth;
    }
  }
  return {};
}

// Accepts every event, notes the keys that matter to scripts and keeps the reader's message of
// the first syntax error.
struct ValidatingSax {
  std::string message;
  JsonTextFacts facts;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(std::string& name) {
    if (name == "__proto__") facts.has_proto_key = true;
    return true;
  }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const Json::exception& error) {
    message = json_library_message(error);
    return false;
  }
};

}  // namespace

Result<JsonTextFacts> check_json_text(std::string_view text) {
  ValidatingSax sax;
  if (!Json::sax_parse(text, &sax)) return fail(std::move(sax.message));
  return sax.facts;
}

Result<Json> parse_json_text(std::string_view text) {
  JsonTreeBuilder builder;
  if (Json::sax_parse(text, &builder)) return builder.take();
  // The nesting is told first, wherever in the text the reader stopped.
  if (auto depth = check_depth(text); !depth) return depth.take_error();
  // Here the nesting is within bounds, so a syntax error stopped the builder and its message is
  // set.
  return fail(builder.message());
}

std::string json_string_literal(std::string_view text) {
  // The library's default handler throws on invalid UTF-8, which `replace` avoids; valid non-ASCII
  // characters are written unescaped.
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace veltrane
