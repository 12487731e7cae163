#include "shell/crashed_document.h"

#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"

namespace veltrane {

namespace {

// Any end counts, the shell's own termination of a hung page too: the ids' page is gone.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  if (auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock()) webview->resources().clear();
}

}  // namespace

void release_resources_of_crashed_documents(const std::shared_ptr<Webview>& webview) {
  main_thread::assert_current();
  g_signal_connect_data(
      webview->native_handle(), "web-process-terminated", G_CALLBACK(on_web_process_terminated),
      new std::weak_ptr<Webview>(webview),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});
}

}  // namespace veltrane
