/*
 * Checks that menu kinds are written and read as exact strings. A different case or a trailing
 * space makes an unknown variant, and the message then lists the accepted names in a fixed order.
 */
#include "commands/menu/menu_kind.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(MenuKind, ExactStringsRoundTrip) {
  for (auto kind : {MenuKind::Menu, MenuKind::MenuItem, MenuKind::Predefined, MenuKind::Submenu,
                    MenuKind::Check, MenuKind::Icon}) {
    auto decoded = decode<MenuKind>(Json(std::string(to_string(kind))));
    ASSERT_TRUE(decoded) << to_string(kind);
    EXPECT_EQ(*decoded, kind);
  }
  // The loop would also pass if both directions shared a wrong spelling, so one name is pinned as
  // a literal.
  EXPECT_EQ(to_string(MenuKind::MenuItem), "MenuItem");
}

TEST(MenuKind, OtherValuesFailDecoding) {
  struct Case {
    Json value;
    const char* message;
  };
  // The number 0 fails on its type, before any name is compared.
  const Case cases[] = {
      {"menu",
       "unknown variant `menu`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, "
       "`Icon`"},
      {"Menu ",
       "unknown variant `Menu `, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, "
       "`Icon`"},
      {0, "invalid type: integer `0`, expected a string"},
  };
  for (const auto& c : cases) {
    auto decoded = decode<MenuKind>(c.value);
    ASSERT_FALSE(decoded) << c.value.dump();
    EXPECT_EQ(decoded.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
