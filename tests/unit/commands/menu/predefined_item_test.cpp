/*
 * Checks how a predefined menu item is read from JSON. About comes as an object whose single key
 * holds a record or null; the other names come as bare strings. The decoded value pairs the item
 * with an optional record, which stays empty for the bare names.
 */
#include "commands/menu/predefined_item.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(PredefinedValue, EveryNameButAboutIsABareString) {
  // clang-format off
  const char* names[] = {
      "Separator", "Copy", "Cut", "Paste", "PasteAndMatchStyle",
      "SelectAll", "Undo", "Redo", "Delete", "Minimize",
      "Maximize", "Zoom", "ZoomIn", "ZoomOut", "ActualSize",
      "Fullscreen", "Hide", "HideOthers", "ShowAll", "CloseWindow",
      "Quit", "Services", "BringAllToFront", "EmojiAndSymbols", "StartDictation",
      "StartSpeaking", "StopSpeaking", "SectionHeader",
  };
  // clang-format on
  for (const char* name : names) {
    auto value = decode<PredefinedValue>(Json(name));
    ASSERT_TRUE(value) << name << ": " << value.error().message;
    EXPECT_EQ(to_string(value->item), name);
    EXPECT_FALSE(value->about);
  }
}

TEST(PredefinedValue, AboutCarriesAnOptionalRecord) {
  // Null still selects About; what is missing is the record, which a caller must test for before
  // reading it.
  auto bare = decode<PredefinedValue>(Json::parse(R"({"About": null})"));
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare->item, PredefinedItem::About);
  EXPECT_FALSE(bare->about);

  auto full = decode<PredefinedValue>(Json::parse(R"json({"About": {
    "name": "Veltrane", "version": "2.3.0", "shortVersion": "2.3", "comments": "c", "copyright": "(c)",
    "license": "MIT", "website": "https://veltrane.com", "websiteLabel": "Home", "credits": "all",
    "authors": ["A", "B"], "icon": {"rgba": [1, 2, 3, 4], "width": 1, "height": 1}, "extra": 0}})json"));
  ASSERT_TRUE(full) << full.error().message;
  ASSERT_TRUE(full->about);
  const auto& about = *full->about;
  EXPECT_EQ(about.name, "Veltrane");
  EXPECT_EQ(about.version, "2.3.0");
  // The JSON keys are in camel case, so shortVersion and websiteLabel fill short_version and
  // website_label.
  EXPECT_EQ(about.short_version, "2.3");
  EXPECT_EQ(about.comments, "c");
  EXPECT_EQ(about.copyright, "(c)");
  EXPECT_EQ(about.license, "MIT");
  EXPECT_EQ(about.website, "https://veltrane.com");
  EXPECT_EQ(about.website_label, "Home");
  EXPECT_EQ(about.credits, "all");
  EXPECT_EQ(about.authors, (std::vector<std::string>{"A", "B"}));
  // The icon follows the ImageArgument rules, where an object with rgba, width and height gives
  // the pixel form.
  ASSERT_TRUE(about.icon);
  EXPECT_EQ(about.icon->form, ImageArgument::Form::Pixels);
}

TEST(PredefinedValue, Errors) {
  // About is in the list even though it is refused as a bare string, because the message lists
  // names and not the form each one takes.
  const std::string names =
      "`Separator`, `Copy`, `Cut`, `Paste`, `PasteAndMatchStyle`, `SelectAll`, `Undo`, `Redo`, `Delete`, "
      "`Minimize`, `Maximize`, `Zoom`, `ZoomIn`, `ZoomOut`, `ActualSize`, `Fullscreen`, `Hide`, "
      "`HideOthers`, "
      "`ShowAll`, `CloseWindow`, `Quit`, `Services`, `BringAllToFront`, `EmojiAndSymbols`, `StartDictation`, "
      "`StartSpeaking`, `StopSpeaking`, `SectionHeader`, `About`";
  struct Case {
    Json value;
    std::string message;
  };
  // In these messages a unit variant is a bare string and a newtype variant is a key with a value.
  // "About" and {"Copy": null} are known names in the wrong form, so they get a form error, while
  // copy and about fail on the name because case matters. Two keys are refused even though
  // {"About": null} alone is valid.
  const Case cases[] = {
      {Json("copy"), "unknown variant `copy`, expected one of " + names},
      {Json::parse(R"({"about": null})"), "unknown variant `about`, expected one of " + names},
      {Json("About"), "invalid type: unit variant, expected newtype variant"},
      {Json::parse(R"({"Copy": null})"), "invalid type: newtype variant, expected unit variant"},
      {Json::parse(R"({"About": null, "Copy": null})"), "invalid value: map, expected map with a single key"},
      {Json::parse(R"({"About": 1})"), "invalid type: integer `1`, expected struct AboutRecord"},
      {Json::parse(R"({"About": {"authors": "me"}})"), "invalid type: string \"me\", expected a sequence"},
      {Json(3), "invalid type: integer `3`, expected string or map"},
  };
  for (const auto& c : cases) {
    auto value = decode<PredefinedValue>(c.value);
    ASSERT_FALSE(value) << c.value.dump();
    EXPECT_EQ(value.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
