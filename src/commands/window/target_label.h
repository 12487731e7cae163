#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/parameters.h"
#include "support/result.h"

namespace veltrane {

class Application;
class Webview;
class Window;

// The optional `label` argument of the window and web view commands.
inline constexpr auto kWindowLabel = optional_argument<std::string>(
    "label", "string: a window label", "the calling window (also for null or the empty string)");
inline constexpr auto kWebviewLabel = optional_argument<std::string>(
    "label", "string: a web view label", "the calling web view (also for null or the empty string)", "null");

// The label a decoded `label` names: nullopt for absent, null or empty, which name the caller's own target.
std::optional<std::string> target_label(std::optional<std::string> label);

// Any thread. The open window under `label`, or the caller's window; "window not found" otherwise.
Result<std::shared_ptr<Window>> find_window(const Application& app, const std::optional<std::string>& label,
                                            const std::weak_ptr<Window>& caller);
// Any thread. The web view under `label`, or the caller; "webview not found" otherwise.
Result<std::shared_ptr<Webview>> find_webview(const Application& app, const std::optional<std::string>& label,
                                              const std::weak_ptr<Webview>& caller);

}  // namespace veltrane
