#include "bridge/json_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/json_check.h"
#include "bridge/json_text.h"

namespace veltrane {
namespace {

TEST(JsonMembers, BuildsTheNamedMembersAsTheReaderBuildsThem) {
  struct Case {
    std::string text;
    std::vector<std::string_view> names;
    std::string expected;  // as written by dump()
  };
  const Case cases[] = {
      // A name given twice keeps its first place and its last value, in nested objects too.
      {R"({"b": 1, "a": {"x": 1, "y": 0, "x": 2}, "b": 3})", {"a", "b"}, R"({"b":3,"a":{"x":2,"y":0}})"},
      // Names are compared unescaped.
      {R"({"p\u0061th": "/a", "pa\"th": 1, "path\\": 2})", {"path", "pa\"th", "path\\"},
       R"({"path":"/a","pa\"th":1,"path\\":2})"},
      // Members nobody reads are skipped, whatever their strings hold.
      {R"({"skip": "\"]}{[\\", "skip2": [[{"q": "\""}], -1.5e3], "want": true, "after": {"}": "{"}})",
       {"want"},
       R"({"want":true})"},
      {" {\r\n \"a\" :\t[ ] , \"b\" : null } ", {"a", "b", "c"}, R"({"a":[],"b":null})"},
      {R"({"a": "\u00e9\uD83D\uDE00", "n": 12345678901234567890123, "f": 0.1})", {"a", "n", "f"},
       "{\"a\":\"\xC3\xA9\xF0\x9F\x98\x80\",\"n\":1.2345678901234568e+22,\"f\":0.1}"},
      {"{\"deep\": " + std::string(127, '[') + std::string(127, ']') + "}", {"deep"},
       "{\"deep\":" + std::string(127, '[') + std::string(127, ']') + "}"},
      // No names, or no object: nothing to read.
      {R"({"a": 1})", {}, "{}"},
      {R"([{"a": 1}])", {"a"}, "{}"},
      {R"("a")", {"a"}, "{}"},
      {"3", {"a"}, "{}"},
      {"{}", {"a"}, "{}"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(surely_valid_json(c.text)) << c.text;
    Json members = json_members(c.text, c.names);
    EXPECT_EQ(members.dump(), c.expected) << c.text;
    // Each member is the one the whole text's reading holds.
    auto whole = parse_json_text(c.text);
    ASSERT_TRUE(whole);
    for (const auto& [name, value] : members.items()) EXPECT_EQ(value, (*whole)[name]) << c.text;
  }
}

}  // namespace
}  // namespace veltrane
