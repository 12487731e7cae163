/*
 * Forwards the Window methods to the Impl, whose toolkit pointers turn null once the window is
 * destroyed.
 */
#include "shell/window.h"

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"
#include "shell/webview.h"

namespace veltrane {

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

const std::string& Window::label() const { return m_impl->label; }

// Returns a copy made under the mutex, so the caller can walk the list without holding the lock.
std::vector<std::shared_ptr<Webview>> Window::webviews() const {
  std::lock_guard lock(m_impl->webviews_mutex);
  return m_impl->webviews;
}

ResourceStore& Window::resources() { return m_impl->resources; }

bool Window::alive() const { return m_impl->alive.load(); }

void* Window::native_handle() const { return m_impl->window; }

void* Window::content_box() const { return m_impl->box; }

// The result is at least 1, also without a native window, so it can be used as a factor.
int window_scale(const Window::Impl& window) {
  return window.window ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window.window))) : 1;
}

void Window::request_close() {
  main_thread::assert_current();
  // The same road as the window manager's close button: "delete-event", then destruction.
  if (m_impl->window) gtk_window_close(m_impl->window);
}

// Unlike request_close(), this raises no "delete-event", so no hook can keep the window open.
void Window::destroy() {
  main_thread::assert_current();
  if (m_impl->window) gtk_widget_destroy(GTK_WIDGET(m_impl->window));
}

}  // namespace veltrane
