#pragma once

// The toolkit side of Window and Webview, shared by the shell's implementation files only.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "settings/window_definition.h"
#include "shell/gobject_ptr.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

struct Webview::Impl {
  std::string label;
  std::weak_ptr<Window> window;
  ResourceStore resources;
  std::atomic<bool> alive{true};
  // Counts the documents that the top-level frame committed.
  std::atomic<std::uint64_t> document{0};
  // Borrowed: the widget is owned by its window's container.
  WebKitWebView* view = nullptr;
};

struct Window::Impl {
  std::string label;
  WindowDefinition definition;
  ResourceStore resources;
  std::atomic<bool> alive{true};
  GtkWindow* window = nullptr;  // owned by the toolkit until destroyed
  GtkBox* box = nullptr;
  mutable std::mutex webviews_mutex;
  std::vector<std::shared_ptr<Webview>> webviews;
};

class Application;

// The Webview that wraps a WebKitWebView, or nullptr.
std::shared_ptr<Webview> webview_of(WebKitWebView* view);

// Makes the web view of `definition` with its scripts and message channel; it is not yet
// placed in the window and loads nothing yet.
std::shared_ptr<Webview> create_webview(Application& app, const std::shared_ptr<Window>& window,
                                        const WindowDefinition& definition);

// The window's scale factor (device pixels per logical pixel), at least 1.
int window_scale(const Window::Impl& window);

}  // namespace veltrane
