/*
 * Checks the JSON form of a delivery target in both directions. Decoding is driven by tables of
 * accepted and refused texts, with the error messages compared word for word; writing is compared
 * as parsed JSON, so key order and spacing do not count.
 */
#include "bridge/delivery_target.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(DeliveryTarget, DecodesEveryKind) {
  struct Case {
    const char* json;
    DeliveryTarget expected;
  };
  // A label on "App" is ignored and the result equals a plain app target. Labels are not
  // restricted here: non-ASCII text and the empty string are both accepted.
  const Case cases[] = {
      {R"({"kind": "Any"})", DeliveryTarget::any()},
      {R"({"kind": "App", "label": "ignored"})", DeliveryTarget::app()},
      {R"({"kind": "AnyLabel", "label": "main"})", DeliveryTarget::any_label("main")},
      {R"({"kind": "Window", "label": "main"})", DeliveryTarget::window("main")},
      {R"({"kind": "Webview", "label": "fenêtre"})", DeliveryTarget::webview("fenêtre")},
      {R"({"kind": "WebviewWindow", "label": ""})", DeliveryTarget::webview_window("")},
  };
  for (const auto& c : cases) {
    auto target = decode<DeliveryTarget>(Json::parse(c.json));
    ASSERT_TRUE(target) << c.json << ": " << target.error().message;
    EXPECT_EQ(*target, c.expected) << c.json;
  }
}

TEST(DeliveryTarget, RefusesWithTheReadersMessages) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Kinds are case-sensitive, so "any" is as unknown as "Everything". A missing label is an error
  // for "Window", while "Any" and "App" decode without one. A bare string is refused because the
  // kind must be a field of an object.
  const Case cases[] = {
      {R"({"label": "main"})", "missing field `kind`"},
      {R"({"kind": "Everything"})",
       "unknown variant `Everything`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {R"({"kind": "any"})",
       "unknown variant `any`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {R"({"kind": "Window"})", "missing field `label`"},
      {R"({"kind": "Webview", "label": 3})", "invalid type: integer `3`, expected a string"},
      {R"({"kind": 1})", "invalid type: integer `1`, expected variant identifier"},
      {R"("Any")", "invalid type: string \"Any\", expected internally tagged enum DeliveryTarget"},
  };
  for (const auto& c : cases) {
    auto target = decode<DeliveryTarget>(Json::parse(c.json));
    ASSERT_FALSE(target) << c.json;
    EXPECT_EQ(target.error().message, c.message) << c.json;
  }
}

TEST(DeliveryTarget, WritesTheWireForm) {
  // Targets without a label are written without the key, not with a null or empty one.
  EXPECT_EQ(DeliveryTarget::any().to_json(), Json::parse(R"({"kind": "Any"})"));
  EXPECT_EQ(DeliveryTarget::app().to_json(), Json::parse(R"({"kind": "App"})"));
  EXPECT_EQ(DeliveryTarget::webview_window("main").to_json(),
            Json::parse(R"({"kind": "WebviewWindow", "label": "main"})"));
}

}  // namespace
}  // namespace veltrane
