#pragma once

#include <string_view>

#include "support/result.h"

namespace veltrane {

// "window not found"
Error window_not_found();
// "webview not found"
Error webview_not_found();
// "runtime error: " + message
Error runtime_error(std::string_view message);

}  // namespace veltrane
