#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// Deeper documents are refused: copying, comparing and writing JSON values recurse, so a page
// must not be able to hand in a value that overflows the stack later.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Reads one JSON value (surrounding whitespace allowed). Failures carry the reader's message,
// which names the problem, the line and the column.
Result<Json> parse_json_text(std::string_view text);

// What a check of a JSON text found out beyond its validity.
struct JsonTextFacts {
  // An object in it has a member named "__proto__", which an object literal in a script would
  // take as the object's prototype instead of as data.
  bool has_proto_key = false;
};

// Checks that `text` is one JSON value without building it; same messages as parse_json_text,
// no depth limit (the value is never built).
Result<JsonTextFacts> check_json_text(std::string_view text);

// The JSON library's own message without its "[json.exception.<kind>.<id>] " tag.
std::string json_library_message(const Json::exception& error);

// `text` as a JSON string literal, safe to place into a script; invalid UTF-8 becomes U+FFFD.
std::string json_string_literal(std::string_view text);

}  // namespace veltrane
