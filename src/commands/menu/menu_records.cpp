/*
 * Turns the JSON a page sends about menu entries into typed records, or into an error for the
 * first part that does not decode. The decoder of an item record measures the nesting once, then a
 * private recursive function picks a shape by the keys present, decodes it and wraps it in the
 * variant; a submenu sends its children back through that same function. No state is kept between
 * calls. Whether a referenced item exists, or an accelerator text parses, is not checked at this
 * stage.
 */
#include "commands/menu/menu_records.h"

#include <utility>

#include <fmt/format.h>

namespace veltrane {
namespace {

// Submenu records nest, and the page decides how deep. Deeper values are refused before
// decoding so that the recursive decoder cannot exhaust the stack.
constexpr std::size_t max_record_depth = 128;

// Uses its own list of pending values instead of recursion, so the check cannot exhaust the stack
// it guards. The root has depth 1 and a submenu adds two levels, its object and its `items` array:
// with a limit of 128, 63 nested submenus around a plain item reach depth 127 and pass, while a
// 64th puts that item at 129 and is refused.
bool nests_deeper_than(const Json& root, std::size_t limit) {
  std::vector<std::pair<const Json*, std::size_t>> pending{{&root, 1}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    // Scalars are dropped before the comparison, so a text inside a container at the limit still
    // passes.
    if (!value->is_structured()) continue;
    if (depth > limit) return true;
    for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

// The keys shared by check, icon and plain entries.
template <typename Record>
Result<void> decode_entry_fields(const Json& object, Record& record) {
  // All four are decoded before the record is touched, so a bad key leaves these fields unset.
  VELTRANE_TRY(id, decode_optional_field<std::string>(object, "id"));
  VELTRANE_TRY(enabled, decode_optional_field<bool>(object, "enabled"));
  VELTRANE_TRY(accelerator, decode_optional_field<std::string>(object, "accelerator"));
  VELTRANE_TRY(handler, decode_optional_field<ChannelRef>(object, "handler"));
  record.id = std::move(id);
  record.enabled = enabled;
  record.accelerator = std::move(accelerator);
  record.handler = handler;
  return {};
}

// Declared early because a submenu decodes its children with it, and it in turn decodes submenus.
Result<MenuItemRecord> decode_record(const Json& value);

Result<PredefinedItemRecord> decode_predefined_shape(const Json& object) {
  VELTRANE_TRY(item, decode_field<PredefinedValue>(object, "item"));
  VELTRANE_TRY(text, decode_optional_field<std::string>(object, "text"));
  return PredefinedItemRecord{std::move(item), std::move(text)};
}

Result<CheckItemRecord> decode_check_shape(const Json& object) {
  CheckItemRecord record;
  VELTRANE_TRY(text, decode_field<std::string>(object, "text"));
  VELTRANE_TRY(checked, decode_field<bool>(object, "checked"));
  record.text = std::move(text);
  record.checked = checked;
  if (auto fields = decode_entry_fields(object, record); !fields) return fields.take_error();
  return record;
}

Result<IconItemRecord> decode_icon_shape(const Json& object) {
  IconItemRecord record;
  VELTRANE_TRY(text, decode_field<std::string>(object, "text"));
  VELTRANE_TRY(icon, decode_field<MenuIconValue>(object, "icon"));
  record.text = std::move(text);
  record.icon = std::move(icon);
  if (auto fields = decode_entry_fields(object, record); !fields) return fields.take_error();
  return record;
}

Result<SubmenuRecord> decode_submenu_shape(const Json& object) {
  SubmenuRecord record;
  VELTRANE_TRY(text, decode_field<std::string>(object, "text"));
  record.text = std::move(text);
  auto items = object.find("items");
  if (items == object.end()) return missing_field("items");
  if (!items->is_array()) return invalid_type(*items, "a sequence");
  for (const auto& element : *items) {
    // Goes to the private function, not the public decoder: the walk over the outermost element
    // already covered this depth, and repeating it per level would visit deep values again and
    // again.
    VELTRANE_TRY(item, decode_record(element));
    record.items.push_back(std::move(item));
  }
  // Read after the children, so an error inside `items` is reported ahead of one in these keys.
  VELTRANE_TRY(id, decode_optional_field<std::string>(object, "id"));
  VELTRANE_TRY(enabled, decode_optional_field<bool>(object, "enabled"));
  VELTRANE_TRY(icon, decode_optional_field<MenuIconValue>(object, "icon"));
  record.id = std::move(id);
  record.enabled = enabled;
  record.icon = std::move(icon);
  return record;
}

Result<PlainItemRecord> decode_plain_shape(const Json& object) {
  PlainItemRecord record;
  VELTRANE_TRY(text, decode_field<std::string>(object, "text"));
  record.text = std::move(text);
  if (auto fields = decode_entry_fields(object, record); !fields) return fields.take_error();
  return record;
}

// A null counts as absent: {"text": "Save", "checked": null} becomes a plain item rather than a
// check item with a bad mark.
bool has_key(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

template <typename Shape>
Result<MenuItemRecord> as_record(Result<Shape> shape) {
  if (!shape) return shape.take_error();
  return MenuItemRecord{std::move(shape).value()};
}

// A shape fits when its required keys are there; the first that fits is used, and a key of it
// that does not decode is reported rather than letting the element slip into a later shape (a
// check item with a misspelt mark must not become a plain item). Only an element that fits no
// shape gets the generic message.
Result<MenuItemRecord> decode_record(const Json& value) {
  if (value.is_array()) return as_record(decode<MenuItemRef>(value));
  if (!value.is_object()) return no_matching_variant("MenuItem");
  // Tested ahead of `text`, which a predefined entry may carry too.
  if (has_key(value, "item")) return as_record(decode_predefined_shape(value));
  if (!has_key(value, "text")) return no_matching_variant("MenuItem");
  if (has_key(value, "checked")) return as_record(decode_check_shape(value));
  if (has_key(value, "icon")) return as_record(decode_icon_shape(value));
  if (has_key(value, "items")) return as_record(decode_submenu_shape(value));
  return as_record(decode_plain_shape(value));
}

}  // namespace

Result<MenuItemRef> Decoder<MenuItemRef>::decode(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a tuple of size 2");
  if (value.size() != 2)
    return fail(fmt::format("invalid length {}, expected a tuple of size 2", value.size()));
  // Qualified because the plain name would find this member function first and hide the free
  // template.
  VELTRANE_TRY(rid, veltrane::decode<ResourceId>(value[0]));
  VELTRANE_TRY(kind, veltrane::decode<MenuKind>(value[1]));
  return MenuItemRef{rid, kind};
}

Result<MenuItemRecord> Decoder<MenuItemRecord>::decode(const Json& value) {
  if (nests_deeper_than(value, max_record_depth)) return fail("recursion limit exceeded");
  return decode_record(value);
}

// Keys are decoded independently and no combination is refused here: `checked` together with
// `items` decodes, so the code using the options has to pick those that fit the item it makes.
Result<NewItemOptions> Decoder<NewItemOptions>::decode(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct NewItemOptions");
  NewItemOptions options;
  VELTRANE_TRY(id, decode_optional_field<std::string>(value, "id"));
  VELTRANE_TRY(text, decode_optional_field<std::string>(value, "text"));
  VELTRANE_TRY(enabled, decode_optional_field<bool>(value, "enabled"));
  VELTRANE_TRY(checked, decode_optional_field<bool>(value, "checked"));
  VELTRANE_TRY(accelerator, decode_optional_field<std::string>(value, "accelerator"));
  VELTRANE_TRY(item, decode_optional_field<PredefinedValue>(value, "item"));
  VELTRANE_TRY(icon, decode_optional_field<MenuIconValue>(value, "icon"));
  VELTRANE_TRY(items, decode_optional_field<std::vector<MenuItemRecord>>(value, "items"));
  options.id = std::move(id);
  options.text = std::move(text);
  options.enabled = enabled;
  options.checked = checked;
  options.accelerator = std::move(accelerator);
  options.item = std::move(item);
  options.icon = std::move(icon);
  options.items = std::move(items);
  return options;
}

}  // namespace veltrane
