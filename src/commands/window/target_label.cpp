/*
 * Turns an optional label into a live window or web view, with target_label run first so that an
 * empty string counts as no label.
 */
#include "commands/window/target_label.h"

#include "commands/window/window_errors.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

std::optional<std::string> target_label(std::optional<std::string> label) {
  if (label && label->empty()) return std::nullopt;
  return label;
}

Result<std::shared_ptr<Window>> find_window(const Application& app, const std::optional<std::string>& label,
                                            const std::weak_ptr<Window>& caller) {
  // A label that matches nothing is an error; it does not fall back to the caller.
  auto window = label ? app.window(*label) : caller.lock();
  if (!window || !window->alive()) return window_not_found();
  return window;
}

Result<std::shared_ptr<Webview>> find_webview(const Application& app, const std::optional<std::string>& label,
                                              const std::weak_ptr<Webview>& caller) {
  auto webview = label ? app.webview(*label) : caller.lock();
  // A web view still referenced but no longer alive counts as not found.
  if (!webview || !webview->alive()) return webview_not_found();
  return webview;
}

}  // namespace veltrane
