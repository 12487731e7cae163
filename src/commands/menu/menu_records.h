#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/channel_ref.h"
#include "commands/menu/menu_icon.h"
#include "commands/menu/menu_kind.h"
#include "commands/menu/predefined_item.h"
#include "support/decode.h"
#include "support/resource_store.h"

namespace veltrane {

// [rid, kind]: an item already in the calling web view's resource table.
struct MenuItemRef {
  ResourceId rid = 0;
  MenuKind kind = MenuKind::MenuItem;
};

struct MenuItemRecord;

struct PredefinedItemRecord {
  PredefinedValue item;
  std::optional<std::string> text;
};

struct CheckItemRecord {
  std::string text;
  bool checked = false;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
  std::optional<ChannelRef> handler;
};

struct IconItemRecord {
  std::string text;
  MenuIconValue icon;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
  std::optional<ChannelRef> handler;
};

struct SubmenuRecord {
  std::string text;
  std::vector<MenuItemRecord> items;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<MenuIconValue> icon;
};

struct PlainItemRecord {
  std::string text;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
  std::optional<ChannelRef> handler;
};

// One element of an `items` array. The shapes are tried in the order of the variant and the
// first one that decodes wins; keys a shape does not know are ignored.
struct MenuItemRecord {
  std::variant<MenuItemRef, PredefinedItemRecord, CheckItemRecord, IconItemRecord, SubmenuRecord,
               PlainItemRecord>
      shape;
};

// The `options` of `new`; every key is optional. The accelerator stays text here: its errors
// belong to the menu layer, not to argument decoding.
struct NewItemOptions {
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<PredefinedValue> item;
  std::optional<MenuIconValue> icon;
  std::optional<std::vector<MenuItemRecord>> items;
};

template <>
struct Decoder<MenuItemRef> {
  static Result<MenuItemRef> decode(const Json& value);
};
template <>
struct TypeWords<MenuItemRef> {
  static constexpr std::string_view text = "[rid, kind] of an item of the calling web view";
};

template <>
struct Decoder<MenuItemRecord> {
  static Result<MenuItemRecord> decode(const Json& value);
};
template <>
struct TypeWords<std::vector<MenuItemRecord>> {
  static constexpr std::string_view text =
      "array of item records: [rid, kind] of an existing item, or an object {\"item\"} (predefined), "
      "{\"text\", \"checked\"} (check), {\"text\", \"icon\"} (icon), {\"text\", \"items\"} (submenu) or "
      "{\"text\"} (plain), with optional \"id\", \"enabled\", \"accelerator\", \"handler\"";
};

template <>
struct Decoder<NewItemOptions> {
  static Result<NewItemOptions> decode(const Json& value);
};
template <>
struct TypeWords<NewItemOptions> {
  static constexpr std::string_view text =
      "object: any of \"id\", \"text\", \"enabled\", \"checked\", \"accelerator\", "
      "\"item\" (a predefined entry), \"icon\", \"items\" (item records)";
};

}  // namespace veltrane
