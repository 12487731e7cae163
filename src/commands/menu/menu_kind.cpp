/*
 * Converts menu kinds to and from their page-facing strings through one table, which also supplies
 * the names for the unknown-variant error.
 */
#include "commands/menu/menu_kind.h"

#include <array>

namespace veltrane {
namespace {

struct KindName {
  MenuKind kind;
  std::string_view name;
};

constexpr KindName kind_names[] = {
    {MenuKind::Menu, "Menu"},       {MenuKind::MenuItem, "MenuItem"}, {MenuKind::Predefined, "Predefined"},
    {MenuKind::Submenu, "Submenu"}, {MenuKind::Check, "Check"},       {MenuKind::Icon, "Icon"},
};

// Built at compile time from kind_names, so a kind added to that table appears in the decoder's
// error without a second list to keep.
constexpr auto expected_names = [] {
  std::array<std::string_view, std::size(kind_names)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kind_names[i].name;
  return names;
}();

}  // namespace

std::string_view to_string(MenuKind kind) {
  for (const auto& entry : kind_names)
    if (entry.kind == kind) return entry.name;
  return {};
}

Result<MenuKind> Decoder<MenuKind>::decode(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  const auto& text = value.get_ref<const std::string&>();
  for (const auto& entry : kind_names)
    if (entry.name == text) return entry.kind;
  return unknown_variant(text, expected_names);
}

}  // namespace veltrane
