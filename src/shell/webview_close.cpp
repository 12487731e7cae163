/*
 * Turns a web view's "close" signal into a close request on its window, dropping the signal when
 * the view is not under automation.
 */
#include "shell/webview_close.h"

#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

namespace {

void on_close(WebKitWebView* view, gpointer data) {
  // Only the driver may close what it drives; the page cannot close its window.
  if (!webkit_web_view_is_controlled_by_automation(view)) return;
  // The handler holds the web view weakly, so a signal that arrives late neither revives it nor
  // touches a window that is gone.
  auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock();
  if (!webview || !webview->alive()) return;
  if (auto window = webview->window(); window && window->alive()) window->request_close();
}

}  // namespace

void handle_close_requests(const std::shared_ptr<Webview>& webview) {
  main_thread::assert_current();
  // The closure owns the heap-allocated weak pointer and deletes it when the handler goes away.
  g_signal_connect_data(
      webview->native_handle(), "close", G_CALLBACK(on_close), new std::weak_ptr<Webview>(webview),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});
}

}  // namespace veltrane
