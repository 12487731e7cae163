/*
 * Checks how parse_scheme_request turns a path, headers and a body into a call, and which message
 * it gives when it can't. The tests start from one well-formed set of headers and change single
 * entries, so that a failure can be traced to the entry changed. Headers are judged in a fixed
 * order and the body last; the media type then decides whether the body becomes JSON or stays raw
 * bytes. Error texts are mostly compared whole, so rewording one in the parser breaks these tests.
 */
#include "bridge/scheme_request_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace veltrane {
namespace {

using HeaderChanges = std::map<std::string, std::optional<std::string>>;

// A well-formed JSON request, with `changes` applied: a value replaces the header, nullopt removes it.
Headers request_headers(const HeaderChanges& changes = {}) {
  // A map holds one value per name, so a change replaces the default and never adds a second
  // header of that name.
  std::map<std::string, std::string> values = {
      {"Content-Type", "application/json"},
      {"Shell-Invoke-Key", "k3y"},
      {"Origin", "https://app.example.com"},
      {"Shell-Callback", "11"},
      {"Shell-Error", "12"},
  };
  for (const auto& [name, value] : changes) {
    if (value)
      values[name] = *value;
    else
      values.erase(name);
  }
  Headers headers;
  for (const auto& [name, value] : values) headers.add(name, value);
  return headers;
}

Bytes bytes_of(std::string_view text) {
  // Copies by the view's length, so zero bytes inside the text survive.
  return Bytes(text.begin(), text.end());
}

std::string parse_error(const HeaderChanges& changes, std::string_view body = "") {
  auto call = parse_scheme_request("/plugin:app%7Cversion", request_headers(changes), bytes_of(body));
  // A call that parses yields a marker no case expects, so the comparison fails readably and
  // error() is not read on a success.
  return call ? std::string("<parsed>") : call.error().message;
}

TEST(SchemeRequestParser, EveryHeaderProblemHasItsText) {
  struct Case {
    HeaderChanges changes;
    const char* message;
  };
  // Each case spoils one header and leaves the others valid. Absent, unprintable and malformed
  // values have separate texts: Origin alone shows all three. Content-Type needs a non-empty type
  // and subtype without blanks; leaving it out is no error, as BodyFollowsTheMediaType shows.
  const Case cases[] = {
      {{{"Content-Type", "application"}}, "unknown content type"},
      {{{"Content-Type", "/json"}}, "unknown content type"},
      {{{"Content-Type", "application/"}}, "unknown content type"},
      {{{"Content-Type", "application/js on"}}, "unknown content type"},
      {{{"Shell-Invoke-Key", std::nullopt}}, "missing Shell-Invoke-Key header"},
      {{{"Shell-Invoke-Key", "k\x01y"}}, "Shell invoke key header value must be a string"},
      {{{"Origin", std::nullopt}}, "missing Origin header"},
      {{{"Origin", "https://caf\xC3\xA9.example"}}, "Origin header value must be a string"},
      {{{"Origin", "/relative/path"}}, "Origin header is not a valid URL"},
      {{{"Shell-Callback", std::nullopt}}, "missing Shell-Callback header"},
      {{{"Shell-Callback", "1\x7F"}}, "Shell callback header value must be a string"},
      {{{"Shell-Error", std::nullopt}}, "missing Shell-Error header"},
      {{{"Shell-Error", "\n"}}, "Shell error header value must be a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.changes), c.message) << c.message;
}

TEST(SchemeRequestParser, CallbackIdsMustBeDecimalU32) {
  // 4294967296 is 2^32, one more than a u32 holds. Signs other than a single plus, blanks, hex
  // prefixes and fractions are refused, and so is a plus without digits.
  const char* refused[] = {"-7", "7a", "4294967296", "", "+", "++7", " 7", "0x7", "7.0"};
  for (const char* value : refused) {
    EXPECT_EQ(parse_error({{"Shell-Callback", value}}),
              "Shell callback header value must be a numeric string")
        << value;
    // Shell-Callback keeps its valid default here, so the parser gets as far as Shell-Error.
    EXPECT_EQ(parse_error({{"Shell-Error", value}}), "Shell error header value must be a numeric string")
        << value;
  }

  struct Case {
    const char* text;
    CallbackId id;
  };
  // One leading plus and leading zeros are accepted, and 007 is read as decimal 7. 4294967295 is
  // the largest id.
  const Case accepted[] = {{"+7", 7}, {"0", 0}, {"007", 7}, {"4294967295", 4294967295u}};
  for (const auto& c : accepted) {
    auto call = parse_scheme_request(
        "/x", request_headers({{"Shell-Callback", c.text}, {"Shell-Error", c.text}}), bytes_of("{}"));
    // The streamed text is evaluated only when the assertion fails, so error() is not touched on a
    // parsed call.
    ASSERT_TRUE(call) << c.text << ": " << call.error().message;
    EXPECT_EQ(call->callback, c.id);
    EXPECT_EQ(call->error, c.id);
  }
}

TEST(SchemeRequestParser, TheFirstProblemInOrderWins) {
  struct Case {
    HeaderChanges changes;
    std::string_view body;
    const char* message;
  };
  // Each case holds two problems and expects the earlier one: content type form, key, origin,
  // callback, error, then the body. text/plain is well formed, so its lack of support only counts
  // as a body problem, and the missing Shell-Error header is reported first.
  const Case cases[] = {
      {{{"Content-Type", "nonsense"}, {"Shell-Invoke-Key", std::nullopt}}, "", "unknown content type"},
      {{{"Shell-Invoke-Key", std::nullopt}, {"Origin", std::nullopt}}, "", "missing Shell-Invoke-Key header"},
      {{{"Origin", "no url"}, {"Shell-Callback", "x"}}, "", "Origin header is not a valid URL"},
      {{{"Shell-Callback", "x"}, {"Shell-Error", std::nullopt}},
       "",
       "Shell callback header value must be a numeric string"},
      {{{"Content-Type", "text/plain"}, {"Shell-Error", std::nullopt}}, "", "missing Shell-Error header"},
      {{{"Shell-Error", "-1"}}, "{not json", "Shell error header value must be a numeric string"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.changes, c.body), c.message) << c.message;
}

TEST(SchemeRequestParser, BodyFollowsTheMediaType) {
  struct Case {
    std::optional<std::string> content_type;
    std::string body;
    CallPayload expected;
  };
  // The expected value also fixes the form of the body: built Json, checked text or raw bytes. An
  // empty JSON body becomes an empty object. The media type is matched without regard to case,
  // outer blanks or parameters, and checked text keeps its trailing whitespace. The explicit
  // length 5 is needed because a plain C string would end at the zero byte.
  const Case cases[] = {
      {"application/json", "", Json::object()},
      // A JSON text that passes the quick check is kept as it came, to be read member by member.
      {"application/json", "[1, \"a\"] \r\n\t", CheckedJsonText{bytes_of("[1, \"a\"] \r\n\t")}},
      {"Application/JSON; charset=utf-8", "{\"a\":true}", CheckedJsonText{bytes_of("{\"a\":true}")}},
      {" application/json ;q=1", "null", CheckedJsonText{bytes_of("null")}},
      // Valid texts the check does not vouch for are built by the reader.
      {"application/json", "\xEF\xBB\xBF{\"a\":1}", Json{{"a", 1}}},
      {"application/json", "[1.5e308]", Json::array({1.5e308})},
      {"application/octet-stream", "{\"a\":1}", bytes_of("{\"a\":1}")},
      {std::nullopt, std::string("raw\x00\xFF", 5), bytes_of(std::string_view("raw\x00\xFF", 5))},
      // A value that is not visible text counts as absent.
      {"application/json\x01", "[1]", bytes_of("[1]")},
  };
  for (const auto& c : cases) {
    auto call =
        parse_scheme_request("/x", request_headers({{"Content-Type", c.content_type}}), bytes_of(c.body));
    ASSERT_TRUE(call) << c.content_type.value_or("(none)") << ": " << call.error().message;
    EXPECT_EQ(call->body, c.expected) << c.content_type.value_or("(none)");
  }
}

TEST(SchemeRequestParser, BodyFailures) {
  struct Case {
    const char* content_type;
    std::string_view body;
    const char* message;
  };
  // The message gives the media type in lower case and without parameters. An empty body doesn't
  // help: the type is refused before the body matters.
  const Case cases[] = {
      {"text/plain", "hello", "content type text/plain is not implemented"},
      {"TEXT/Plain;charset=UTF-8", "", "content type text/plain is not implemented"},
      {"multipart/form-data; boundary=x", "", "content type multipart/form-data is not implemented"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error({{"Content-Type", c.content_type}}, c.body), c.message);

  // The reader's own message names the line and the column.
  auto broken = parse_error({}, "{\n  \"a\": tru }");
  EXPECT_NE(broken.find("line 2, column"), std::string::npos) << broken;
  // The first {} is complete, so the second one is the error: a body holds exactly one JSON value.
  auto trailing = parse_error({}, "{} {}");
  EXPECT_NE(trailing.find("line 1, column"), std::string::npos) << trailing;
}

TEST(SchemeRequestParser, NestingIsBounded) {
  // Exactly 128 levels pass. With 129, the error is placed at column 129, on the bracket that goes
  // one level too deep.
  std::string deepest = std::string(128, '[') + std::string(128, ']');
  auto call = parse_scheme_request("/x", request_headers(), bytes_of(deepest));
  EXPECT_TRUE(call);
  std::string too_deep = std::string(129, '[') + std::string(129, ']');
  EXPECT_EQ(parse_error({}, too_deep), "parse error at line 1, column 129: nesting deeper than 128 levels");
  // Brackets inside strings are text, not nesting.
  std::string in_string = "[\"" + std::string(200, '[') + "\\\"\"]";
  EXPECT_TRUE(parse_scheme_request("/x", request_headers(), bytes_of(in_string)));
}

TEST(SchemeRequestParser, CallCarriesKeyOriginAndHeaders) {
  // The parsed origin comes out normalised: scheme and host in lower case, and 443 reported as no
  // port because it is the default for https. A path and query do not make the header invalid.
  Headers headers = request_headers({{"Origin", "HTTPS://App.Example.com:443/page?q=1"}});
  headers.add("X-Extra", "yes");
  auto call = parse_scheme_request("/plugin%3Awindow%7Ctitle", headers, bytes_of("{}"));
  ASSERT_TRUE(call) << call.error().message;
  // %3A and %7C decode to a colon and a bar, and the leading slash is dropped.
  EXPECT_EQ(call->command, "plugin:window|title");
  EXPECT_EQ(call->invoke_key, "k3y");
  EXPECT_EQ(call->callback, 11u);
  EXPECT_EQ(call->error, 12u);
  EXPECT_EQ(call->origin.scheme(), "https");
  EXPECT_EQ(call->origin.host(), "app.example.com");
  EXPECT_EQ(call->origin.port(), std::nullopt);
  // The call carries the complete header list, including those already parsed into members and the
  // unrelated X-Extra.
  EXPECT_EQ(call->headers.entries(), headers.entries());
  EXPECT_FALSE(call->custom_protocol_ipc_blocked);
}

TEST(SchemeRequestParser, CommandKeyIsDecodedLossily) {
  struct Case {
    std::string_view path;
    const char* command;
  };
  // A byte that is not UTF-8, such as %FF, turns into U+FFFD and the call still parses. Just one
  // leading slash is removed, so //x keeps one and / gives an empty command. The expected literal
  // is split after \xBD because the b of byte would otherwise be read as another hex digit.
  const Case cases[] = {
      {"/plugin:app|version", "plugin:app|version"},
      {"/caf%C3%A9", "caf\xC3\xA9"},
      {"/bad%FFbyte",
       "bad\xEF\xBF\xBD"
       "byte"},
      {"/", ""},
      {"//x", "/x"},
  };
  for (const auto& c : cases) {
    auto call = parse_scheme_request(c.path, request_headers(), bytes_of("{}"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, c.command) << c.path;
  }
}

}  // namespace
}  // namespace veltrane
