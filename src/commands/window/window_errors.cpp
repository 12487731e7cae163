/*
 * Builds the errors shared by window and web view commands, keeping their texts in one place.
 */
#include "commands/window/window_errors.h"

#include <string>

namespace veltrane {

Error window_not_found() {
  return fail("window not found");
}

Error webview_not_found() {
  return fail("webview not found");
}

Error runtime_error(std::string_view message) {
  return fail("runtime error: " + std::string(message));
}

}  // namespace veltrane
