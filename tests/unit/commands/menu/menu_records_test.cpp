/*
 * Covers decoding of menu descriptions: one element of an items list, the reference pair it may
 * be, and the options for a new item. An array is taken as a reference; an object goes to the
 * first shape whose required keys it has, with the plain item last. From then on the chosen shape
 * decides, errors included. Submenu elements take the same route, so lists can nest, up to a depth
 * limit.
 */
#include "commands/menu/menu_records.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// The answer when an element has the required keys of no shape. It comes out unchanged from inside
// a nested items list too.
constexpr const char* no_match = "data did not match any variant of untagged enum MenuItem";

// Which shape an element becomes, by variant position: ref, predefined, check, icon, submenu, plain.
TEST(MenuItemRecord, ShapesAreTriedInOrder) {
  struct Case {
    Json value;
    std::size_t shape;
  };
  // Where keys of several shapes are present, the earlier shape wins: checked with icon gives a
  // check item, icon with items an icon item. A null checked, icon or items counts as absent, so
  // the object that has all three as null is still a plain item.
  const Case cases[] = {
      {Json::parse(R"([5, "Check"])"), 0},
      {Json::parse(R"({"item": "Copy"})"), 1},
      {Json::parse(R"({"item": {"About": null}, "text": "About", "checked": true})"), 1},
      {Json::parse(R"({"text": "a", "checked": true, "icon": "Add"})"), 2},
      {Json::parse(R"({"text": "a", "icon": "Add", "items": [{"text": "b"}]})"), 3},
      {Json::parse(R"({"text": "a", "items": []})"), 4},
      {Json::parse(R"({"text": "a"})"), 5},
      {Json::parse(R"({"text": "a", "checked": null, "icon": null, "items": null})"), 5},
      {Json::parse(R"({"text": "a", "unknown": [1, 2]})"), 5},
  };
  for (const auto& c : cases) {
    auto record = decode<MenuItemRecord>(c.value);
    ASSERT_TRUE(record) << c.value.dump() << ": " << record.error().message;
    EXPECT_EQ(record->shape.index(), c.shape) << c.value.dump();
  }
}

TEST(MenuItemRecord, ElementsThatFitNoShape) {
  // Even the plain shape needs a text that is not null. A checked key without text therefore
  // doesn't make a check item, and a bare string is not taken as the text.
  const Json cases[] = {
      Json::parse("{}"),
      Json::parse(R"({"id": "x", "checked": true})"),
      Json::parse(R"({"text": null})"),
      Json("text"),
      Json(nullptr),
  };
  for (const auto& value : cases) {
    auto record = decode<MenuItemRecord>(value);
    ASSERT_FALSE(record) << value.dump();
    EXPECT_EQ(record.error().message, no_match) << value.dump();
  }
}

// Once the required keys pick a shape, the shape's own errors are the page's answer.
TEST(MenuItemRecord, ErrorsOfTheShapeThatFits) {
  struct Case {
    Json value;
    std::string message;
  };
  // The presence of a key chooses the shape, not the validity of its value. With "checked": "yes"
  // the check shape is chosen and fails on the type; it does not fall through to a plain item that
  // ignores the key. In the same way [1] is settled as a reference because it is an array, and
  // then fails on its length.
  const Case cases[] = {
      {Json::parse(R"({"text": "a", "checked": "yes"})"), "invalid type: string \"yes\", expected a boolean"},
      {Json::parse(R"({"text": "a", "item": "Nope"})"),
       "unknown variant `Nope`, expected one of `Separator`, `Copy`, `Cut`, `Paste`, `PasteAndMatchStyle`, "
       "`SelectAll`, `Undo`, `Redo`, `Delete`, `Minimize`, `Maximize`, `Zoom`, `ZoomIn`, `ZoomOut`, "
       "`ActualSize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, `CloseWindow`, `Quit`, `Services`, "
       "`BringAllToFront`, `EmojiAndSymbols`, `StartDictation`, `StartSpeaking`, `StopSpeaking`, "
       "`SectionHeader`, `About`"},
      {Json::parse(R"({"text": "a", "icon": true})"),
       "data did not match any variant of untagged enum MenuIcon"},
      {Json::parse(R"({"text": "a", "items": [{"id": "no text"}]})"), no_match},
      {Json::parse(R"({"text": 5})"), "invalid type: integer `5`, expected a string"},
      {Json::parse(R"({"text": "a", "handler": "not a channel"})"),
       "invalid channel value `not a channel`, expected a string in the `__CHANNEL__:ID` format"},
      {Json::parse(R"([1])"), "invalid length 1, expected a tuple of size 2"},
  };
  for (const auto& c : cases) {
    auto record = decode<MenuItemRecord>(c.value);
    ASSERT_FALSE(record) << c.value.dump();
    EXPECT_EQ(record.error().message, c.message) << c.value.dump();
  }
}

TEST(MenuItemRecord, FieldsOfEachShapeAreKept) {
  auto record = decode<MenuItemRecord>(Json::parse(R"({
    "text": "File", "id": "file", "enabled": false, "items": [
      [7, "Icon"],
      {"item": "Separator"},
      {"text": "Wrap", "checked": true, "id": "wrap", "accelerator": "Alt+Z", "handler": "__CHANNEL__:12"},
      {"text": "Recent", "items": [{"text": "none", "enabled": false}]}
    ]})"));
  ASSERT_TRUE(record) << record.error().message;
  const auto& submenu = std::get<SubmenuRecord>(record->shape);
  EXPECT_EQ(submenu.text, "File");
  EXPECT_EQ(submenu.id, "file");
  // Compares with false because the key was sent; testing the optional itself would give true
  // here.
  EXPECT_EQ(submenu.enabled, false);
  EXPECT_FALSE(submenu.icon);
  ASSERT_EQ(submenu.items.size(), 4u);

  const auto& ref = std::get<MenuItemRef>(submenu.items[0].shape);
  EXPECT_EQ(ref.rid, 7u);
  EXPECT_EQ(ref.kind, MenuKind::Icon);

  EXPECT_EQ(std::get<PredefinedItemRecord>(submenu.items[1].shape).item.item, PredefinedItem::Separator);

  const auto& check = std::get<CheckItemRecord>(submenu.items[2].shape);
  EXPECT_EQ(check.text, "Wrap");
  EXPECT_TRUE(check.checked);
  EXPECT_EQ(check.id, "wrap");
  // Here the optional itself is tested: no enabled key was sent, and the record keeps that apart
  // from a false that was.
  EXPECT_FALSE(check.enabled);
  EXPECT_EQ(check.accelerator, "Alt+Z");
  ASSERT_TRUE(check.handler);
  // The id is the number after the __CHANNEL__: prefix.
  EXPECT_EQ(check.handler->id, 12u);

  const auto& nested = std::get<SubmenuRecord>(submenu.items[3].shape);
  ASSERT_EQ(nested.items.size(), 1u);
  EXPECT_EQ(std::get<PlainItemRecord>(nested.items[0].shape).enabled, false);
}

// Parsed from text: building the value by copying would recurse as deep as the value.
Json nested_submenus(int depth) {
  // Depth 2 gives two opened submenus, the leaf, and two closing pairs of brackets. Depth 0 is the
  // leaf alone.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"text": "level", "items": [)";
  text += R"({"text": "leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return Json::parse(text);
}

TEST(MenuItemRecord, NestingDepthIsBounded) {
  // Position 4 is the submenu shape, so the outermost level was kept as such.
  auto shallow = decode<MenuItemRecord>(nested_submenus(40));
  ASSERT_TRUE(shallow) << shallow.error().message;
  EXPECT_EQ(shallow->shape.index(), 4u);

  // The text parses as JSON at this depth, so the decoder has to stop by itself, with an error,
  // before its recursion uses up the stack.
  auto deep = decode<MenuItemRecord>(nested_submenus(10000));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

// A reference is exactly the pair of rid and kind in an array. An object with those two names is
// refused, as are one and three elements, and the rid must fit a u32.
TEST(MenuItemRef, Errors) {
  struct Case {
    Json value;
    const char* message;
  };
  const Case cases[] = {
      {Json::parse(R"({"rid": 1, "kind": "Menu"})"), "invalid type: map, expected a tuple of size 2"},
      {Json::parse(R"([1])"), "invalid length 1, expected a tuple of size 2"},
      {Json::parse(R"([1, "Menu", 2])"), "invalid length 3, expected a tuple of size 2"},
      {Json::parse(R"([-1, "Menu"])"), "invalid value: integer `-1`, expected u32"},
      {Json::parse(R"([1, "menu"])"),
       "unknown variant `menu`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, "
       "`Icon`"},
  };
  for (const auto& c : cases) {
    auto ref = decode<MenuItemRef>(c.value);
    ASSERT_FALSE(ref) << c.value.dump();
    EXPECT_EQ(ref.error().message, c.message);
  }
}

// Unlike a list element, which must fit a shape, an object without a single known key decodes
// here, to a record with its optionals empty.
TEST(NewItemOptions, AllKeysOptionalAndUnknownKeysIgnored) {
  auto empty = decode<NewItemOptions>(Json::parse(R"({"whatever": 1})"));
  ASSERT_TRUE(empty) << empty.error().message;
  // These are presence tests, so an enabled or checked that held false would be caught as well.
  EXPECT_FALSE(empty->id || empty->text || empty->enabled || empty->checked || empty->accelerator ||
               empty->item || empty->icon || empty->items);

  // The keys checked, item, icon and items are kept side by side; no shape is chosen among them as
  // it is for MenuItemRecord.
  auto full = decode<NewItemOptions>(Json::parse(R"({
    "id": "edit", "text": "Edit", "enabled": true, "checked": false, "accelerator": "Ctrl++K",
    "item": {"About": {"name": "Veltrane"}}, "icon": "Folder", "items": [{"text": "a"}, [3, "Menu"]]})"));
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->id, "edit");
  EXPECT_EQ(full->text, "Edit");
  EXPECT_EQ(full->enabled, true);
  EXPECT_EQ(full->checked, false);
  // Accelerator text is checked by the menu layer, which reports it with its own prefix.
  EXPECT_EQ(full->accelerator, "Ctrl++K");
  ASSERT_TRUE(full->item);
  EXPECT_EQ(full->item->item, PredefinedItem::About);
  EXPECT_EQ(full->item->about->name, "Veltrane");
  ASSERT_TRUE(full->icon);
  EXPECT_EQ(std::get<NativeIcon>(full->icon->value), NativeIcon::Folder);
  ASSERT_EQ(full->items->size(), 2u);
}

TEST(NewItemOptions, Errors) {
  struct Case {
    Json value;
    std::string message;
  };
  // A list of items decodes as a whole or not at all: the good first element does not save the one
  // after it. The nested error arrives without its index or key.
  const Case cases[] = {
      {Json("x"), "invalid type: string \"x\", expected struct NewItemOptions"},
      {Json::parse(R"({"text": 1})"), "invalid type: integer `1`, expected a string"},
      {Json::parse(R"({"items": [{"text": "ok"}, {"nope": 1}]})"), no_match},
      {Json::parse(R"({"icon": true})"), "data did not match any variant of untagged enum MenuIcon"},
  };
  for (const auto& c : cases) {
    auto options = decode<NewItemOptions>(c.value);
    ASSERT_FALSE(options) << c.value.dump();
    EXPECT_EQ(options.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
