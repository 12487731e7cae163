/*
 * Runs surely_valid_json, the check, and parse_json_text, the full reader, over one table of
 * texts. Each row states the two answers separately: both accept, only the reader accepts, or both
 * refuse. No row has the check accept what the reader refuses, and a new row must keep to that.
 */
#include "bridge/json_check.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/json_text.h"

namespace veltrane {
namespace {

// Builds balanced empty arrays: a depth of 2 gives "[[]]".
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The check may leave a valid text to the reader, but must never vouch for one the reader fails.
TEST(JsonCheck, VouchesOnlyForTextsTheReaderReads) {
  struct Case {
    // A std::string rather than a char pointer, because some rows hold a NUL byte. Those rows pass
    // their length explicitly, or the text would end at the NUL.
    std::string text;
    bool vouched;
    bool valid;
  };
  // The limits are tested from both sides. 128 levels pass and 129 fail, and an object around
  // nested(128) is the 129th level. A 1 with 308 zeros still fits a double, so the reader takes
  // it, while 309 zeros exceed the maximum of about 1.8e308. In UTF-8, ED 9F BF is the last
  // character before the surrogates and ED A0 80 the first surrogate; F4 8F BF BF is U+10FFFF, and
  // F4 90 80 80 lies just past it.
  const Case cases[] = {
      {"{}", true, true},
      {" [1, -0, 0.5, -1.25e-3, 1E+2, 2e-400, 12345678901234567890123] \r\n\t", true, true},
      {"{\"a\": {\"a\": 1}, \"a\": [true, false, null], \"\": \"\"}", true, true},
      {R"("\" \\ \/ \b \f \n \r \t \u0000 \u00e9 \uD83D\uDE00")", true, true},
      {"\"\xC3\xA9 \xE2\x82\xAC \xED\x9F\xBF \xEF\xBF\xBF \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \x7F\"", true, true},
      {"1e307", true, true},
      {nested(128), true, true},
      // Valid, but left to the reader.
      {"\xEF\xBB\xBF[]", false, true},
      {"[1e308]", false, true},
      {"[1.5e308]", false, true},
      // The reader takes a NUL outside a string for the end of the text.
      {std::string("[1]\0x", 5), false, true},
      {"1" + std::string(308, '0'), false, true},
      // Syntax.
      {"", false, false},
      {"  ", false, false},
      {"{", false, false},
      {"[1,]", false, false},
      {"{\"a\":1,}", false, false},
      {"{\"a\" 1}", false, false},
      {"{1: 2}", false, false},
      {"[1 2]", false, false},
      {"tru", false, false},
      {"truex", false, false},
      {"nul", false, false},
      {"01", false, false},
      {"[-]", false, false},
      {"1.", false, false},
      {".5", false, false},
      {"1e", false, false},
      {"1e+", false, false},
      {"+1", false, false},
      {"[1]x", false, false},
      {"{} {}", false, false},
      {std::string("[1\0]", 4), false, false},
      {"\xEF\xBB", false, false},
      // Strings.
      {"\"abc", false, false},
      {"\"a\x01\"", false, false},
      {"\"a\nb\"", false, false},
      {R"("\x")", false, false},
      {R"("\u12")", false, false},
      {R"("\u12G4")", false, false},
      {R"("\uD800")", false, false},
      {R"("\uDC00")", false, false},
      {R"("\uD800\u0041")", false, false},
      {R"("\uD800x")", false, false},
      {"\"\x80\"", false, false},
      {"\"\xC0\x80\"", false, false},
      {"\"\xC1\xBF\"", false, false},
      {"\"\xC3\"", false, false},
      {"\"\xE0\x80\x80\"", false, false},
      {"\"\xE2\x82\"", false, false},
      {"\"\xED\xA0\x80\"", false, false},
      {"\"\xF0\x80\x80\x80\"", false, false},
      {"\"\xF4\x90\x80\x80\"", false, false},
      {"\"\xF5\x80\x80\x80\"", false, false},
      {"\"\xFF\"", false, false},
      // Numbers past the float range, and nesting past the limit.
      {"1e309", false, false},
      {"[-1e400]", false, false},
      {"1" + std::string(309, '0'), false, false},
      {nested(129), false, false},
      {"{\"a\": " + nested(128) + "}", false, false},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(surely_valid_json(c.text), c.vouched) << c.text;
    EXPECT_EQ(bool(parse_json_text(c.text)), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace veltrane
