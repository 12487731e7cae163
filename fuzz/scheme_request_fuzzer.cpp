/*
 * Builds one request from fuzz input, passes it to parse_scheme_request and judges the answer. For
 * a call, check_call works out the expected fields again from the raw path, headers and body; for
 * a failure, is_known_failure must recognise the message. The order of the Consume calls decides
 * how input bytes map to a request, so changing it gives saved inputs a new meaning.
 */
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <set>
#include <string>

#include "bridge/header_value.h"
#include "bridge/json_members.h"
#include "bridge/json_text.h"
#include "bridge/scheme_request_parser.h"
#include "fuzz_check.h"
#include "support/percent_decode.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

// Names the parser reads, in the cases a client may send them, and one it ignores.
constexpr std::array<std::string_view, 10> kHeaderNames = {
    "Content-Type", "content-type",   "Shell-Invoke-Key", "shell-invoke-key", "Origin",
    "ORIGIN",       "Shell-Callback", "Shell-Error",      "shell-error",      "X-Other",
};

// The transparent std::less<> lets contains() take a string_view without building a string. A text
// reworded in the parser must be reworded here too, or its failures are reported as unknown.
const std::set<std::string, std::less<>> kFixedMessages = {
    "unknown content type",
    "missing Shell-Invoke-Key header",
    "Shell invoke key header value must be a string",
    "missing Origin header",
    "Origin header value must be a string",
    "Origin header is not a valid URL",
    "missing Shell-Callback header",
    "Shell callback header value must be a string",
    "Shell callback header value must be a numeric string",
    "missing Shell-Error header",
    "Shell error header value must be a string",
    "Shell error header value must be a numeric string",
};

bool is_known_failure(std::string_view message) {
  if (kFixedMessages.contains(message) || is_json_reader_message(message)) return true;
  // The middle of this message varies, so only its two ends can be compared.
  return message.starts_with("content type ") && message.ends_with(" is not implemented");
}

// The media type the body was read as: the essence of a visible Content-Type, lower case.
std::string effective_media_type(const Headers& headers) {
  auto value = headers.get("Content-Type");
  if (!value || !is_visible_text(*value)) return "application/octet-stream";
  // Without a ';' find gives npos and the whole value is taken. " Application/JSON ;
  // charset=utf-8" is cut to " Application/JSON ", then trimmed and lowered to "application/json".
  std::string lower(value->substr(0, value->find(';')));
  auto first = lower.find_first_not_of(" \t");
  auto last = lower.find_last_not_of(" \t");
  // A blank essence, as in " ;x", becomes an empty string rather than the binary default, so
  // check_call accepts no call for it.
  lower = first == std::string::npos ? std::string() : lower.substr(first, last - first + 1);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void check_call(std::string_view uri_path, const Headers& headers, const Bytes& body,
                const CommandCall& call) {
  // "/a%20b" must give the command "a b". The empty test is needed because substr(1) throws on an
  // empty view.
  auto expected_command = percent_decode_lossy(uri_path.empty() ? uri_path : uri_path.substr(1));
  check(call.command == expected_command && is_utf8(call.command), "the command key is the decoded path");
  // The header lookups from here on are dereferenced untested: they rely on a successful parse
  // meaning that the headers are present and both ids are decimal.
  check(call.invoke_key == *headers.get("Shell-Invoke-Key"), "the invoke key is the header's");
  check(call.callback == *parse_decimal_u32(*headers.get("Shell-Callback")),
        "the callback id is the header's");
  check(call.error == *parse_decimal_u32(*headers.get("Shell-Error")), "the error id is the header's");
  check(call.headers.entries() == headers.entries(), "the call carries every header");

  auto media_type = effective_media_type(headers);
  if (media_type == "application/octet-stream") {
    check(std::get<Bytes>(call.body) == body, "a binary body is kept byte for byte");
  } else {
    check(media_type == "application/json", "only JSON and binary bodies are read", media_type);
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (const auto* kept = std::get_if<CheckedJsonText>(&call.body)) {
      check(kept->text == body, "a JSON body kept as text is the request's text");
      auto whole = parse_json_text(text);
      check(bool(whole), "a JSON body kept as text reads without failing");
      if (whole->is_object()) {
        for (const auto& [name, value] : whole->items()) {
          const std::string_view names[] = {name};
          // Each name is looked up alone in the raw text and must give a one-member object. A name
          // that occurs twice in the body must therefore resolve to the same value in both
          // readers.
          check(json_members(text, names) == Json{{name, value}},
                "a member read from the text is the member of the parsed value");
        }
      }
    } else {
      const auto& value = std::get<Json>(call.body);
      // An empty body stands for {} although empty text is not valid JSON, so it is tested before
      // the parse result is dereferenced.
      check(body.empty() ? value == Json::object() : value == *parse_json_text(text),
            "a JSON body is its parsed value");
    }
  }
}

}  // namespace

// The path, headers and body of one POST. Every request is either a call that holds exactly
// what was sent, or fails with one of the parser's texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto uri_path = input.ConsumeRandomLengthString(256);
  Headers headers;
  auto count = input.ConsumeIntegralInRange<int>(0, 10);
  for (int i = 0; i < count; ++i) {
    // Half the choices draw from the known names, which random strings would rarely spell. A name
    // can come up more than once, so repeated headers are tried too.
    auto name = input.ConsumeBool() ? std::string(input.PickValueInArray(kHeaderNames))
                                    : input.ConsumeRandomLengthString(24);
    headers.add(std::move(name), input.ConsumeRandomLengthString(128));
  }
  // This takes all that is left, so it has to stay the last read from the provider.
  auto rest = input.ConsumeRemainingBytes<std::uint8_t>();
  Bytes body(rest.begin(), rest.end());

  auto call = parse_scheme_request(uri_path, headers, body);
  if (call)
    check_call(uri_path, headers, body, *call);
  else
    check(is_known_failure(call.error().message), "failures are the parser's texts", call.error().message);
  return 0;
}
