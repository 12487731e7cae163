#pragma once

#include <string_view>

#include "support/decode.h"

namespace veltrane {

// What a resource id of the menu family names. The strings are exact: "menu" is not `Menu`.
enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

std::string_view to_string(MenuKind kind);

template <>
struct Decoder<MenuKind> {
  static Result<MenuKind> decode(const Json& value);
};
template <>
struct TypeWords<MenuKind> {
  static constexpr std::string_view kind = "string";
};

}  // namespace veltrane
