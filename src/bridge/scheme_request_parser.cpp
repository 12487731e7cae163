/*
 * Builds a CommandCall from a request's path, headers and body, stopping at the first check that
 * fails. The command comes from the path; the content type, invoke key, origin and two callback
 * ids come from headers, and the body is read last, in the form its content type selects. Header
 * values are passed around as views into the Headers object, so that object is moved into the
 * result only after the last view has been used.
 */
#include "bridge/scheme_request_parser.h"

#include <algorithm>

#include <fmt/format.h>

#include "bridge/header_value.h"
#include "bridge/json_check.h"
#include "bridge/json_text.h"
#include "support/last_parsed_url.h"
#include "support/percent_decode.h"

namespace veltrane {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// "type/subtype" of a media type, lower case; parameters are read past, not interpreted.
Result<std::string> media_type_essence(std::string_view value) {
  while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
  auto end = std::find_if(value.begin(), value.end(), [](char c) { return c == ';'; });
  std::string_view essence(value.begin(), end);
  while (!essence.empty() && is_space(essence.back())) essence.remove_suffix(1);
  auto slash = essence.find('/');
  // Needs exactly one slash with token characters on both sides: " Text/Plain ; charset=utf-8" has
  // been cut to "Text/Plain" by now and passes, while "text/", "/json" and "a/b/c" fail.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == essence.size() ||
      !std::all_of(essence.begin(), essence.end(), [](char c) { return c == '/' || is_token_char(c); }) ||
      essence.find('/', slash + 1) != std::string_view::npos)
    return fail("unknown content type");
  std::string lower(essence);
  // ASCII-only folding, independent of the locale; call_body() compares the result with lower-case
  // constants byte for byte.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

Result<std::string> content_type(const Headers& headers) {
  auto value = headers.get("Content-Type");
  // A missing or unreadable type falls back to raw bytes instead of failing; only a readable but
  // malformed one is an error.
  if (!value || !is_visible_text(*value)) return std::string(kOctetStream);
  return media_type_essence(*value);
}

// The three checks every required bridge header goes through.
struct HeaderTexts {
  std::string_view name;
  std::string_view missing;
  std::string_view not_text;
};

// The result points into `headers`, which must outlive it unmoved.
Result<std::string_view> text_header(const Headers& headers, const HeaderTexts& texts) {
  auto value = headers.get(texts.name);
  if (!value) return fail(std::string(texts.missing));
  if (!is_visible_text(*value)) return fail(std::string(texts.not_text));
  return *value;
}

Result<CallbackId> callback_header(const Headers& headers, const HeaderTexts& texts,
                                   std::string_view not_numeric) {
  VELTRANE_TRY(text, text_header(headers, texts));
  auto id = parse_decimal_u32(text);
  if (!id) return fail(std::string(not_numeric));
  return *id;
}

Result<CallPayload> call_body(std::string_view media_type, Bytes body) {
  if (media_type == kOctetStream) return CallPayload(std::move(body));
  if (media_type == kJson) {
    // An empty body has no JSON value to parse, so it stands for a call without arguments.
    if (body.empty()) return CallPayload(Json::object());
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // Most bodies pass the quick check; the reader then builds only what the command reads.
    if (surely_valid_json(text)) return CallPayload(CheckedJsonText{std::move(body)});
    // Text the quick check did not vouch for gets a full parse, which either builds the tree or
    // supplies the error.
    VELTRANE_TRY(value, parse_json_text(text));
    return CallPayload(std::move(value));
  }
  return fail(fmt::format("content type {} is not implemented", media_type));
}

}  // namespace

Result<CommandCall> parse_scheme_request(std::string_view uri_path, Headers headers, Bytes body) {
  // Drops the leading slash, so "/close" gives "close"; an empty path is passed as it is because
  // substr(1) on it would throw.
  std::string command = percent_decode_lossy(uri_path.empty() ? uri_path : uri_path.substr(1));
  // A malformed type is reported before any other header problem, but a well-formed unsupported
  // one only by call_body(), after the headers have passed.
  VELTRANE_TRY(media_type, content_type(headers));
  VELTRANE_TRY(invoke_key, text_header(headers, {"Shell-Invoke-Key", "missing Shell-Invoke-Key header",
                                                 "Shell invoke key header value must be a string"}));
  VELTRANE_TRY(origin_text, text_header(headers, {"Origin", "missing Origin header",
                                                  "Origin header value must be a string"}));
  // A page sends the same Origin on every call.
  thread_local LastParsedUrl origins;
  auto origin = origins.parse(origin_text);
  if (!origin) return fail("Origin header is not a valid URL");
  VELTRANE_TRY(callback, callback_header(headers,
                                         {"Shell-Callback", "missing Shell-Callback header",
                                          "Shell callback header value must be a string"},
                                         "Shell callback header value must be a numeric string"));
  VELTRANE_TRY(error, callback_header(headers,
                                      {"Shell-Error", "missing Shell-Error header",
                                       "Shell error header value must be a string"},
                                      "Shell error header value must be a numeric string"));
  // Read now, since the next line moves the body away.
  const std::size_t body_size = body.size();
  VELTRANE_TRY(call_value, call_body(media_type, std::move(body)));
  std::string key(invoke_key);  // taken before the headers it points into move
  return CommandCall{
      .command = std::move(command),
      .callback = callback,
      .error = error,
      .origin = std::move(origin).value(),
      .body = std::move(call_value),
      .headers = std::move(headers),
      .invoke_key = std::move(key),
      .body_size = body_size,
  };
}

}  // namespace veltrane
