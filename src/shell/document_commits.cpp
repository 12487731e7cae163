#include "shell/document_commits.h"

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"
#include "shell/webview.h"

namespace veltrane {

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock();
  Application* app = Application::current();
  if (!webview || !webview->alive() || !app) return;
  ++webview->impl().document;
  app->hooks().on_document_committed(*webview);
}

}  // namespace

void watch_document_commits(const std::shared_ptr<Webview>& webview) {
  main_thread::assert_current();
  g_signal_connect_data(
      webview->native_handle(), "load-changed", G_CALLBACK(on_load_changed),
      new std::weak_ptr<Webview>(webview),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});
}

}  // namespace veltrane
