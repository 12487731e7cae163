/*
 * Checks the reading of calls that arrive as one JSON text: an envelope with command, callback
 * ids, payload, options and key. parse_script_message has to give the same result for the
 * transport's compact text as for any other spelling of the same JSON, so several tests compare
 * the two or feed both kinds of text. written_invoke_key is tested apart, since it finds only the
 * key and only in the compact spelling. Failures are matched by message, often with line and
 * column, so the input texts can't be reformatted freely.
 */
#include "bridge/script_message_parser.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(ScriptMessageParser, ReadsEveryMember) {
  // The callback is the largest u32, and the unknown member has to be skipped without an error.
  auto message = parse_script_message(R"({
    "cmd": "plugin:__SHELL_CHANNEL__|fetch", "callback": 4294967295, "error": 3,
    "payload": {"a": [1, 2]},
    "options": {"headers": {"Shell-Channel-Id": "5"}, "customProtocolIpcBlocked": true},
    "__SHELL_INVOKE_KEY__": "k3y", "unknown": {"ignored": true}
  })");
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->cmd, "plugin:__SHELL_CHANNEL__|fetch");
  EXPECT_EQ(message->callback, 4294967295u);
  EXPECT_EQ(message->error, 3u);
  EXPECT_EQ(message->payload, (Json{{"a", {1, 2}}}));
  // Looked up in lower case although the text writes Shell-Channel-Id: header names match without
  // regard to case.
  EXPECT_EQ(message->headers.get("shell-channel-id"), "5");
  EXPECT_TRUE(message->custom_protocol_ipc_blocked);
  EXPECT_EQ(message->invoke_key, "k3y");
}

TEST(ScriptMessageParser, FindsTheKeyAsTheTransportWritesIt) {
  struct Case {
    std::string_view text;
    std::string_view key;
  };
  // An empty result covers every text without a readable key: a blank after the colon, a missing
  // closing quote, a number as value, or no text at all. The spaced form is still valid JSON, and
  // parse_script_message does read its key.
  const Case cases[] = {
      {R"({"cmd":"c","payload":{},"options":{},"__SHELL_INVOKE_KEY__":"k3y"})", "k3y"},
      // A payload member of that name comes before the envelope's own.
      {R"({"payload":{"__SHELL_INVOKE_KEY__":"inner"},"__SHELL_INVOKE_KEY__":"outer"})", "outer"},
      // Inside a string value the quotes are escaped, so it is no member.
      {R"({"__SHELL_INVOKE_KEY__":"real","payload":"\"__SHELL_INVOKE_KEY__\":\"fake\""})", "real"},
      {R"({"__SHELL_INVOKE_KEY__": "spaced"})", ""},
      {R"({"__SHELL_INVOKE_KEY__":"unterminated)", ""},
      {R"({"__SHELL_INVOKE_KEY__":7})", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(written_invoke_key(c.text), c.key) << c.text;
}

TEST(ScriptMessageParser, OptionsDefaultWhenAbsent) {
  // Leaving options out, giving an empty object and giving null must all mean the same: no headers
  // and the flag off.
  const char* texts[] = {
      R"({"cmd": "c", "callback": 1, "error": 2, "payload": null, "__SHELL_INVOKE_KEY__": "k"})",
      R"({"cmd": "c", "callback": 1, "error": 2, "payload": null, "__SHELL_INVOKE_KEY__": "k", "options": {}})",
      R"({"cmd": "c", "callback": 1, "error": 2, "payload": null, "__SHELL_INVOKE_KEY__": "k", "options": null})",
  };
  for (const char* text : texts) {
    auto message = parse_script_message(text);
    ASSERT_TRUE(message) << text << ": " << message.error().message;
    EXPECT_TRUE(message->headers.entries().empty());
    EXPECT_FALSE(message->custom_protocol_ipc_blocked);
    // A payload of null is a value and is accepted, while a missing payload is an error, as the
    // failure cases further down show.
    EXPECT_TRUE(message->payload.is_null());
  }
}

// Messages of shapes other than the transport's own read as the JSON text says: a member named
// twice by its last value, payloads of every kind with their key order, members that are not ours
// skipped whatever they hold, and nesting up to the limit.
TEST(ScriptMessageParser, ReadsEveryShapeAsTheTextSays) {
  // The envelope object is itself one level, so 127 brackets inside it reach the limit of 128
  // exactly.
  const std::string nested_payload = std::string(127, '[') + std::string(127, ']');
  const std::string nested_unknown = std::string(127, '[') + std::string(127, ']');
  struct Case {
    std::string text;
    std::string cmd;
    CallbackId callback;
    Json payload;
    std::vector<std::pair<std::string, std::string>> headers;
    bool blocked;
    std::string key;
  };
  // In the second case cmd goes from a to b and callback from 1 to 9, and the later values count.
  // In the third the envelope's members come in another order, and the repeated header B leaves
  // one entry holding 3. In the fourth the cmd inside other is not the envelope's, and null for
  // headers or the flag gives the default. The last repeats a name inside the payload, where 3
  // replaces an object.
  const Case cases[] = {
      {R"({"cmd":"c","callback":1,"error":2,"payload":{"z":1,"a":{"y":[true,null,-1,1.5,"s"]}},)"
       R"("options":{"customProtocolIpcBlocked":false},"__SHELL_INVOKE_KEY__":"k"})",
       "c", 1, Json::parse(R"({"z":1,"a":{"y":[true,null,-1,1.5,"s"]}})"), {}, false, "k"},
      {R"({"cmd":"a","cmd":"b","callback":1,"callback":9,"error":2,"payload":1,"payload":"p",)"
       R"("__SHELL_INVOKE_KEY__":"k1","__SHELL_INVOKE_KEY__":"k2"})",
       "b", 9, Json("p"), {}, false, "k2"},
      {R"({"__SHELL_INVOKE_KEY__":"k","payload":[[],{}],"error":2,"callback":1,"cmd":"c",)"
       R"("options":{"headers":{"B":"1","a":"2","B":"3"},"customProtocolIpcBlocked":true,"x":{"y":[1]}}})",
       "c", 1, Json::parse(R"([[],{}])"), {{"B", "3"}, {"a", "2"}}, true, "k"},
      {R"({"other":{"cmd":"no","payload":[{"deep":{}}]},"cmd":"c","callback":1,"error":2,"payload":null,)"
       R"("options":{"headers":null,"customProtocolIpcBlocked":null},"__SHELL_INVOKE_KEY__":"k","more":[1,{}]})",
       "c", 1, Json(nullptr), {}, false, "k"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":)" + nested_payload + R"(,"__SHELL_INVOKE_KEY__":"k"})", "c",
       1, Json::parse(nested_payload), {}, false, "k"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{"x":{"y":{}},"x":3},"n":)" + nested_unknown +
           R"(,"__SHELL_INVOKE_KEY__":"k"})",
       "c", 1, Json{{"x", 3}}, {}, false, "k"},
  };
  for (const Case& c : cases) {
    auto message = parse_script_message(c.text);
    ASSERT_TRUE(message) << c.text << ": " << message.error().message;
    EXPECT_EQ(message->cmd, c.cmd) << c.text;
    EXPECT_EQ(message->callback, c.callback) << c.text;
    EXPECT_EQ(message->error, 2u) << c.text;
    // Compared as text, so that a difference in member order shows up as well.
    EXPECT_EQ(message->payload.dump(), c.payload.dump()) << c.text;
    EXPECT_EQ(message->headers.entries(), c.headers) << c.text;
    EXPECT_EQ(message->custom_protocol_ipc_blocked, c.blocked) << c.text;
    EXPECT_EQ(message->invoke_key, c.key) << c.text;
  }
}

// The text as the transport writes a call without options of its own, with `payload` as written.
std::string transport_text(std::string_view cmd, std::string_view callback, std::string_view payload,
                           std::string_view blocked = "true", std::string_view key = "k3y") {
  // The arguments are pasted in unescaped, so a caller can put escapes or broken JSON into the
  // envelope. Not a single blank may be added here: the compact spelling is what makes this the
  // transport's form, and the columns expected further down are counted on it.
  return std::string(R"({"cmd":")") + std::string(cmd) + R"(","callback":)" + std::string(callback) +
         R"(,"error":2,"payload":)" + std::string(payload) + R"(,"options":{"customProtocolIpcBlocked":)" +
         std::string(blocked) + R"(},"__SHELL_INVOKE_KEY__":")" + std::string(key) + R"("})";
}

// The transport's own texts read as they read with a space after the opening brace, which only
// the general readers take: the same command, ids, payload with its key order, flag and key.
TEST(ScriptMessageParser, TheTransportsOwnTextReadsAsAnyOtherSpacing) {
  const std::string nested = std::string(127, '[') + std::string(127, ']');
  // These aim at places where a shortcut for the compact form could go astray: a callback above
  // the signed 32-bit range, a repeated payload member, a member called __proto__, a payload that
  // imitates the envelope's tail as an object or inside a string, blanks around the payload, the
  // deepest allowed nesting, escapes in the command and an empty key.
  const std::string texts[] = {
      transport_text("plugin:app|version", "3735928559", "{}"),
      transport_text("c", "0", R"({"b":1,"a":[true,null,-1,1.5,"s",{}],"b":{"z":[]}})", "false"),
      transport_text("c", "4294967295", "null"),
      transport_text("c", "1", R"([1,2,255])"),
      transport_text("c", "1", R"("text")"),
      transport_text("c", "1", R"({"__proto__":{"x":1}})"),
      // The envelope's own tail inside the payload: the last one is the envelope's.
      transport_text(
          "c", "1", R"({"x":1,"options":{"customProtocolIpcBlocked":false},"__SHELL_INVOKE_KEY__":"inner"})"),
      transport_text(
          "c", "1",
          R"("\",\"options\":{\"customProtocolIpcBlocked\":false},\"__SHELL_INVOKE_KEY__\":\"s\"}")"),
      transport_text("c", "1", " { } "),
      transport_text("c", "1", nested),
      transport_text(R"(plugin:caf\u00e9|x)", "1", "{}", "true", ""),
      transport_text("plugin:cafÃ©|x", "1", "{}", "false", "kÃ©y"),
  };
  for (const std::string& text : texts) {
    auto message = parse_script_message(text);
    // Replaces the opening brace with a brace and a blank. The JSON means the same, but the text
    // no longer has the compact form.
    auto spaced = parse_script_message("{ " + text.substr(1));
    ASSERT_TRUE(message && spaced) << text;
    EXPECT_EQ(message->cmd, spaced->cmd) << text;
    EXPECT_EQ(message->callback, spaced->callback) << text;
    EXPECT_EQ(message->error, 2u) << text;
    EXPECT_EQ(message->payload.dump(), spaced->payload.dump()) << text;
    EXPECT_TRUE(message->headers.entries().empty()) << text;
    EXPECT_EQ(message->custom_protocol_ipc_blocked, spaced->custom_protocol_ipc_blocked) << text;
    EXPECT_EQ(message->invoke_key, spaced->invoke_key) << text;
  }
  // The loop only shows that both ways of reading agree. Fixed values for one text make sure that
  // they are not both wrong in the same way.
  auto first = parse_script_message(texts[0]);
  EXPECT_EQ(first->cmd, "plugin:app|version");
  EXPECT_EQ(first->callback, 3735928559u);
  EXPECT_EQ(first->payload, Json::object());
  EXPECT_TRUE(first->custom_protocol_ipc_blocked);
  EXPECT_EQ(first->invoke_key, "k3y");
}

// Texts of the transport's shape that are not messages fail as the JSON reader says.
TEST(ScriptMessageParser, TheTransportsShapeFailsAsTheReaderSays) {
  struct Case {
    std::string text;
    std::string_view message;
  };
  const Case cases[] = {
      {transport_text("c", "4294967296", "{}"), "expected u32"},
      {transport_text("c", "01", "{}"), "parse error at line 1, column 24"},
      {transport_text("c", "1", R"({"a":1}})"), "parse error at line 1, column 53"},
      {transport_text("c", "1", ""), "parse error at line 1, column 45"},
      {transport_text("c", "1", std::string(128, '[') + std::string(128, ']')),
       "nesting deeper than 128 levels"},
      {transport_text(R"(c\)", "1", "{}"), "parse error"},
      {transport_text("c", "1", "{}", "1"), "expected a boolean"},
  };
  for (const Case& c : cases) {
    auto message = parse_script_message(c.text);
    ASSERT_FALSE(message) << c.text;
    // Looks for a fragment only, so cases that give no position leave it open.
    EXPECT_NE(message.error().message.find(c.message), std::string::npos)
        << c.text << ": " << message.error().message;
  }
}

TEST(ScriptMessageParser, NestingPastTheLimitFailsWhereverItIs) {
  // 128 brackets plus the envelope make 129 levels. Members that are skipped count as well, so an
  // unknown member can't be used to get past the limit. In the last text the options object adds a
  // level of its own, and 127 brackets are enough: 1 + 1 + 127 = 129.
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const std::string texts[] = {
      R"({"cmd":"c","callback":1,"error":2,"payload":)" + too_deep + R"(,"__SHELL_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"x":)" + too_deep + R"(,"__SHELL_INVOKE_KEY__":"k"})",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"x":)" + std::string(127, '[') +
          std::string(127, ']') + R"(},"__SHELL_INVOKE_KEY__":"k"})",
  };
  for (const std::string& text : texts) {
    auto message = parse_script_message(text);
    ASSERT_FALSE(message) << text;
    EXPECT_NE(message.error().message.find("nesting deeper than 128 levels"), std::string::npos)
        << message.error().message;
  }
}

TEST(ScriptMessageParser, FailuresNameTheReadersMessageWithLineAndColumn) {
  // Where a raw string goes on to a second line, the blanks at its start belong to the text and
  // count in the expected column. Indenting those lines differently changes the result.
  struct Case {
    const char* text;
    const char* message;
  };
  // A missing member is reported at the end of its object, a wrong value at the end of that value.
  const Case cases[] = {
      {R"({"callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k"})",
       "missing field `cmd` at line 1, column 71"},
      {R"({"cmd": "c", "callback": -1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k"})",
       "invalid value: integer `-1`, expected u32 at line 1, column 27"},
      {"{\"cmd\": \"c\",\n \"callback\": 1, \"error\": 2,\n \"__SHELL_INVOKE_KEY__\": \"k\"\n}",
       "missing field `payload` at line 4, column 1"},
      {R"({"cmd": "c", "callback": 1, "error": 2, "payload": {}})",
       "missing field `__SHELL_INVOKE_KEY__` at line 1, column 54"},
      {R"({"cmd": 7, "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k"})",
       "invalid type: integer `7`, expected a string at line 1, column 9"},
      {R"({"cmd": "c", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k",
           "options": {"headers": {"a": 1}}})",
       "invalid type: integer `1`, expected a string at line 2, column 41"},
      {R"({"cmd": "c", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k",
           "options": {"headers": [], "customProtocolIpcBlocked": true}})",
       "invalid type: sequence, expected a map at line 2, column 36"},
      {R"({"cmd": "c", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k",
           "options": {"customProtocolIpcBlocked": "yes"}})",
       "invalid type: string \"yes\", expected a boolean at line 2, column 56"},
      {R"({"cmd": "c", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": "k", "options": 3})",
       "invalid type: integer `3`, expected struct Options at line 1, column 96"},
      {R"({"cmd": 1, "cmd": "c", "callback": 1, "error": 2, "payload": {}, "__SHELL_INVOKE_KEY__": 5})",
       "invalid type: integer `5`, expected a string at line 1, column 90"},
      {R"(  [1, {"cmd": "c"}] )", "invalid type: sequence, expected struct Message at line 1, column 19"},
  };
  // One case names cmd twice, first as 1 and then as "c", and expects a complaint about the key
  // only: a wrong value is forgiven when a later one of the same name replaces it.
  for (const auto& c : cases) {
    auto message = parse_script_message(c.text);
    ASSERT_FALSE(message) << c.text;
    EXPECT_EQ(message.error().message, c.message) << c.text;
  }

  auto broken = parse_script_message("{\"cmd\": \n oops}");
  ASSERT_FALSE(broken);
  // The second line starts with a blank, so the first character that is not JSON, the o, is in
  // column 2.
  EXPECT_NE(broken.error().message.find("line 2, column 2"), std::string::npos) << broken.error().message;
}

TEST(ScriptMessageParser, ConsoleErrorTakesAStringLiteral) {
  // Quotes, the backslash and the line break are escaped so that the message stays one script
  // literal, while </script> passes through unchanged.
  EXPECT_EQ(console_error_script("JSON error: \"quoted\" \\ </script>\n"),
            R"(console.error("JSON error: \"quoted\" \\ </script>\n"))");
  // A byte that is not UTF-8 is replaced by U+FFFD, so a garbled message can still be reported.
  EXPECT_EQ(console_error_script("bad \xFF"), "console.error(\"bad \xEF\xBF\xBD\")");
}

}  // namespace
}  // namespace veltrane
