/*
 * Maps predefined menu entries between their page spelling and the enum, and decodes the JSON that
 * names one. A table generated from the header's list serves lookups in both directions and
 * supplies the names passed along with an unknown-name error. An entry arrives as a bare string or
 * a one-key object; only About takes the object form, and its value goes on to the AboutRecord
 * decoder unless it is null.
 */
#include "commands/menu/predefined_item.h"

#include <array>

namespace veltrane {
namespace {

struct ItemName {
  PredefinedItem item;
  std::string_view name;
};

// Built from the same list as the enum, so a name added there is known here without another edit.
constexpr ItemName item_names[] = {
#define VELTRANE_ITEM_NAME(name) {PredefinedItem::name, #name},
    VELTRANE_PREDEFINED_ITEMS(VELTRANE_ITEM_NAME)
#undef VELTRANE_ITEM_NAME
};

constexpr auto expected_names = [] {
  std::array<std::string_view, std::size(item_names)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = item_names[i].name;
  return names;
}();

std::optional<PredefinedItem> find_item(std::string_view name) {
  for (const auto& entry : item_names)
    if (entry.name == name) return entry.item;
  return std::nullopt;
}

// Null yields no record at all, while {} yields a record whose fields are all absent; both are
// accepted.
Result<PredefinedValue> decode_about(const Json& value) {
  if (value.is_null()) return PredefinedValue{PredefinedItem::About, std::nullopt};
  VELTRANE_TRY(about, decode<AboutRecord>(value));
  return PredefinedValue{PredefinedItem::About, std::move(about)};
}

}  // namespace

std::string_view to_string(PredefinedItem item) {
  for (const auto& entry : item_names)
    if (entry.item == item) return entry.name;
  return {};
}

Result<AboutRecord> Decoder<AboutRecord>::decode(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "struct AboutRecord");
  AboutRecord record;
  struct TextField {
    std::string_view key;
    std::optional<std::string> AboutRecord::*member;
  };
  // Pairs each JSON key with its member so that one loop fills them; the spellings differ for
  // shortVersion and websiteLabel.
  static constexpr TextField text_fields[] = {
      {"name", &AboutRecord::name},
      {"version", &AboutRecord::version},
      {"shortVersion", &AboutRecord::short_version},
      {"comments", &AboutRecord::comments},
      {"copyright", &AboutRecord::copyright},
      {"license", &AboutRecord::license},
      {"website", &AboutRecord::website},
      {"websiteLabel", &AboutRecord::website_label},
      {"credits", &AboutRecord::credits},
  };
  for (const auto& field : text_fields) {
    VELTRANE_TRY(text, decode_optional_field<std::string>(value, field.key));
    record.*field.member = std::move(text);
  }
  VELTRANE_TRY(authors, decode_optional_field<std::vector<std::string>>(value, "authors"));
  record.authors = std::move(authors);
  VELTRANE_TRY(icon, decode_optional_field<ImageArgument>(value, "icon"));
  record.icon = std::move(icon);
  return record;
}

Result<PredefinedValue> Decoder<PredefinedValue>::decode(const Json& value) {
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    auto item = find_item(name);
    if (!item) return unknown_variant(name, expected_names);
    // About carries a value, so the bare string "About" is refused; with nothing to show, the page
    // writes {"About": null}.
    if (*item == PredefinedItem::About) return fail("invalid type: unit variant, expected newtype variant");
    return PredefinedValue{*item, std::nullopt};
  }
  if (!value.is_object()) return invalid_type(value, "string or map");
  if (value.size() != 1) return invalid_value(value, "map with a single key");
  auto entry = value.begin();
  auto item = find_item(entry.key());
  if (!item) return unknown_variant(entry.key(), expected_names);
  // The reverse case: {"Copy": null} fails because the other entries take no value.
  if (*item != PredefinedItem::About) return fail("invalid type: newtype variant, expected unit variant");
  return decode_about(entry.value());
}

}  // namespace veltrane
