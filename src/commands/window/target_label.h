#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/arguments.h"
#include "support/result.h"

namespace veltrane {

class Application;
class Webview;
class Window;

// The optional `label` argument: nullopt when absent, null or empty, which names the caller's own target.
Result<std::optional<std::string>> target_label(const Arguments& args);

// Any thread. The open window under `label`, or the caller's window; "window not found" otherwise.
Result<std::shared_ptr<Window>> find_window(const Application& app, const std::optional<std::string>& label,
                                            const std::weak_ptr<Window>& caller);
// Any thread. The web view under `label`, or the caller; "webview not found" otherwise.
Result<std::shared_ptr<Webview>> find_webview(const Application& app, const std::optional<std::string>& label,
                                              const std::weak_ptr<Webview>& caller);

}  // namespace veltrane
