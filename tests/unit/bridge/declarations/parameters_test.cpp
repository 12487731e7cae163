/*
 * Checks a declared argument list from both sides: decoding a call's body into a typed tuple, and
 * listing the declarations for documentation. Most tests share one list, decode bodies given as
 * JSON or bytes, and compare the tuple or the exact error text. The last test uses record types
 * and checks that the listing and the decoding agree on order.
 */
#include "bridge/parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/channel_ref.h"
#include "bridge/delivery_target.h"

namespace veltrane {
namespace {

// An optional argument sits between two required ones, so the cases can show that a missing "ext"
// is passed over and decoding goes on to "width".
constexpr auto kDeclared =
    arguments(required_argument<std::string>("path", "string", R"("/etc")"),
              optional_argument<std::string>("ext", "string", "nothing is removed"),
              required_argument<std::uint32_t>("width", "number: unsigned 32-bit", "2"));

// The arguments decode in declared order, and the first that fails answers with the page's text,
// whatever follows it.
TEST(DeclaredArguments, DecodeInDeclaredOrderAndTheFirstFailureAnswers) {
  struct Case {
    const char* body;
    const char* error;
  };
  // An array body has no keys, so it fails like an empty object. In the fourth body both values
  // are wrong and "width" is written first, yet the answer names "path", which is declared first.
  // -1 is an integer outside the unsigned range, so it is an invalid value and not an invalid
  // type.
  const Case cases[] = {
      {R"({})", "invalid args `path` for command `basename`: command basename missing required key path"},
      {R"([1, 2])", "invalid args `path` for command `basename`: command basename missing required key path"},
      {R"({"path": "/a"})",
       "invalid args `width` for command `basename`: command basename missing required key width"},
      {R"({"width": "wide", "path": 5})",
       "invalid args `path` for command `basename`: invalid type: integer `5`, expected a string"},
      {R"({"path": "/a", "ext": 5})",
       "invalid args `ext` for command `basename`: invalid type: integer `5`, expected a string"},
      {R"({"path": "/a", "width": -1})",
       "invalid args `width` for command `basename`: invalid value: integer `-1`, expected u32"},
  };
  for (const auto& c : cases) {
    auto values = kDeclared.decode(Arguments("basename", Json::parse(c.body)));
    ASSERT_FALSE(values) << c.body;
    EXPECT_EQ(values.error().message, c.error) << c.body;
  }
}

// A bytes body has no keys to look up, so the answer names "path", the first declared argument,
// and says which kind of payload was used.
TEST(DeclaredArguments, ABytesBodyFailsOnTheFirstArgument) {
  auto values = kDeclared.decode(Arguments("basename", Bytes{1, 2}));
  ASSERT_FALSE(values);
  EXPECT_EQ(
      values.error().message,
      "invalid args `path` for command `basename`: command basename expected a value for key path but the "
      "IPC call used a bytes payload");
}

TEST(DeclaredArguments, HandTheTypedValuesOverWithAbsentAndNullAsNotGiven) {
  // The first body leaves "ext" out and the second sets it to null; both must give the same tuple,
  // with an empty optional in the middle. The keys also come in different orders, which must not
  // affect the tuple's order.
  for (const char* body :
       {R"({"width": 7, "path": "/a/b.so"})", R"({"path": "/a/b.so", "ext": null, "width": 7})"}) {
    auto values = kDeclared.decode(Arguments("basename", Json::parse(body)));
    ASSERT_TRUE(values) << values.error().message;
    EXPECT_EQ(*values,
              std::make_tuple(std::string("/a/b.so"), std::optional<std::string>(), std::uint32_t{7}))
        << body;
  }
  auto given =
      kDeclared.decode(Arguments("basename", Json{{"path", "/a/b.so"}, {"ext", ".so"}, {"width", 7}}));
  ASSERT_TRUE(given) << given.error().message;
  EXPECT_EQ(std::get<1>(*given), std::optional<std::string>(".so"));
}

// What the reference and the explorer list is what decodes: the same names, in the same order,
// and a record's type text as its reader's side writes it.
TEST(DeclaredArguments, ListWhatTheyDecode) {
  // Being constexpr, the list must be buildable at compile time, record types included.
  constexpr auto declared = arguments(required_argument<DeliveryTarget>("target", R"({"kind": "Any"})"),
                                      required_argument<ChannelRef>("handler", R"("$channel")"),
                                      optional_argument<Json>("payload", "any JSON value", "null"));
  auto listed = declared.declarations();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "target");
  // The expected words are taken from TypeWords, not spelled out, so rewording a record type does
  // not break this test.
  EXPECT_EQ(listed[0].type, TypeWords<DeliveryTarget>::text);
  EXPECT_EQ(listed[0].presence, Presence::Required);
  EXPECT_EQ(listed[1].name, "handler");
  EXPECT_EQ(listed[1].type, TypeWords<ChannelRef>::text);
  EXPECT_EQ(listed[2].name, "payload");
  EXPECT_EQ(listed[2].presence, Presence::Optional);
  EXPECT_EQ(listed[2].when_absent, "null");

  // The body has "handler" before "target", but the tuple follows the declaration, so the channel
  // is element 1. Its text "__CHANNEL__:9" decodes to id 9.
  auto values =
      declared.decode(Arguments("listen", Json{{"handler", "__CHANNEL__:9"}, {"target", {{"kind", "App"}}}}));
  ASSERT_TRUE(values) << values.error().message;
  EXPECT_EQ(std::get<1>(*values).id, 9u);
  EXPECT_FALSE(std::get<2>(*values).has_value());
  // The target is sound, so the bare number 9 given for the channel is the first failure. Only the
  // prefix is compared, which leaves the channel reader's own wording free to change.
  auto wrong = declared.decode(Arguments("listen", Json{{"target", {{"kind", "App"}}}, {"handler", 9}}));
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().message.starts_with("invalid args `handler` for command `listen`: "))
      << wrong.error().message;
}

}  // namespace
}  // namespace veltrane
