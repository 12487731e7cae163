#include "bridge/value_script.h"

#include <gtest/gtest.h>

#include "script_literal.h"

#include <optional>

namespace veltrane {
namespace {

constexpr std::string_view kOpen = "JSON.parse('";
constexpr std::string_view kClose = "')";

// Reads the single-quoted literal inside a JSON.parse form as a script engine would; nullopt
// for a literal that would not be valid script (an unescaped quote or line break, an unknown escape).
std::optional<std::string> unescape_parse_form(std::string_view script) {
  if (!script.starts_with(kOpen) || !script.ends_with(kClose)) return std::nullopt;
  std::string_view literal = script.substr(kOpen.size(), script.size() - kOpen.size() - kClose.size());
  return testing::unescape_single_quoted(literal);
}

// `["xxx..."]` of exactly `size` bytes.
std::string array_text(std::size_t size) {
  return "[\"" + std::string(size - 4, 'x') + "\"]";
}

TEST(ValueScript, SmallAndScalarTextsStayLiterals) {
  const std::string texts[] = {
      "{\"a\":1}",
      "\"it's\"",
      "42",
      "\"caf\xc3\xa9 \\\"quoted\\\"\"",
      array_text(10'240),
      "\"" + std::string(20'000, 'x') + "\"",  // large but not structured
      " " + array_text(20'000),                // does not begin with a bracket
  };
  for (const auto& text : texts) {
    auto script = value_script(text);
    ASSERT_TRUE(script) << script.error().message;
    EXPECT_EQ(*script, text);
  }
}

// An object literal would take a "__proto__" member as the prototype; JSON.parse keeps it as data.
TEST(ValueScript, ProtoMembersOfAnySizeGoThroughJsonParse) {
  const std::string texts[] = {
      R"({"__proto__":{"x":1}})",
      R"([1,{"a":{"__proto__":[]}}])",
      R"({"\u005f_proto__":null})",  // the name counts as the reader decodes it
      R"( {"__proto__":1})",
  };
  for (const auto& text : texts) {
    auto script = value_script(text);
    ASSERT_TRUE(script) << script.error().message;
    auto literal = unescape_parse_form(*script);
    ASSERT_TRUE(literal) << *script;
    EXPECT_EQ(*literal, text);
  }
  // The name as a value, or inside another name, is no member called "__proto__".
  for (std::string text : {R"(["__proto__"])", R"({"x__proto__":"__proto__"})"}) {
    auto script = value_script(text);
    ASSERT_TRUE(script) << script.error().message;
    EXPECT_EQ(*script, text);
  }
}

TEST(ValueScript, LargeStructuredTextsGoThroughJsonParse) {
  std::string padding(10'300, 'p');
  const std::string texts[] = {
      array_text(10'241),
      "{\"path\":\"C:\\\\dir\\\\it's\",\"quote\":\"\\\"\",\"pad\":\"" + padding + "\"}",
      // Line and paragraph separators are allowed raw inside script string literals.
      "[\"\xE2\x80\xA8 and \xE2\x80\xA9\",\"" + padding + "\"]",
      "{\n  \"pretty\": true,\r\n  \"pad\": \"" + padding + "\"\n}",
  };
  for (const auto& text : texts) {
    auto script = value_script(text);
    ASSERT_TRUE(script) << script.error().message;
    auto literal = unescape_parse_form(*script);
    ASSERT_TRUE(literal) << script->substr(0, 80);
    EXPECT_EQ(*literal, text);
    EXPECT_EQ(Json::parse(*literal), Json::parse(text));
  }
  auto separators = value_script(texts[2]);
  EXPECT_NE(separators->find("\xE2\x80\xA8"), std::string::npos);
}

TEST(ValueScript, InvalidJsonIsAnError) {
  // Strings too: one that ends early, a raw control character, a lone quote.
  for (std::string text : {std::string("{"), std::string(""), "[" + std::string(20'000, ' ') + "1,]",
                           std::string(R"("a"b")"), std::string("\"\x01\""), std::string("\"")}) {
    auto script = value_script(text);
    ASSERT_FALSE(script) << text.substr(0, 20);
    EXPECT_NE(script.error().message.find("parse error at line 1"), std::string::npos)
        << script.error().message;
  }
}

TEST(ValueScript, RunCallbackScript) {
  EXPECT_EQ(run_callback_script(4294967295u, "JSON.parse('[]')"),
            "window.__SHELL_INTERNALS__.runCallback(4294967295, JSON.parse('[]'))");
  EXPECT_EQ(run_callback_script(0, "\"error text\""),
            "window.__SHELL_INTERNALS__.runCallback(0, \"error text\")");
}

// Written in one go, the call reads as the call of the value script, for every form of value.
TEST(ValueScript, RunCallbackValueScriptIsTheCallOfTheValueScript) {
  const std::string large = "[\"" + std::string(kValueScriptParseThreshold, 'x') + "'\\\\\"]";
  for (std::string_view text : {std::string_view("\"2.3.0\""), std::string_view(R"({"__proto__":1})"),
                                std::string_view("null"), std::string_view(large)}) {
    auto value = value_script(text);
    auto script = run_callback_value_script(4294967295u, text);
    ASSERT_TRUE(value && script) << text;
    EXPECT_EQ(*script, run_callback_script(4294967295u, *value));
  }
  auto broken = run_callback_value_script(1, "[1,");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, value_script("[1,").error().message);
}

}  // namespace
}  // namespace veltrane
