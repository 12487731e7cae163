#pragma once

#include <string_view>

#include "support/result.h"

namespace veltrane {

// The menu family's page-facing texts, made in one place.

// A command given a kind it does not act on.
Error unexpected_menu_kind();
// `new` with kind `Predefined` and no `item` option.
Error predefined_item_required();
// A refusal of the native menu layer: "menu error: " and its text.
Error menu_error(std::string_view message);

inline constexpr std::string_view kNotAChildMessage =
    "This menu item is not a child of this `Menu` or `Submenu`";
inline constexpr std::string_view kCycleMessage =
    "Adding this submenu would create a cycle; a submenu cannot contain itself";

}  // namespace veltrane
