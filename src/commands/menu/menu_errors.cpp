/*
 * Each function returns a ready error value, so a command can return it directly in place of its
 * result.
 */
#include "commands/menu/menu_errors.h"

#include <string>

namespace veltrane {

Error unexpected_menu_kind() {
  return fail("Unexpected menu kind");
}

Error predefined_item_required() {
  return fail("the `item` option is required for a `Predefined` menu item");
}

Error menu_error(std::string_view message) {
  return fail("menu error: " + std::string(message));
}

}  // namespace veltrane
