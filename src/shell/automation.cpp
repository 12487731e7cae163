/*
 * Lends a WebKit automation session the application's own web view. The context's signal leads to
 * a handler that describes the application to the new session and then connects the session's
 * request for a view.
 */
#include "shell/automation.h"

#include "shell/application.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/webview.h"

namespace veltrane {

namespace {

// The driver drives the one window this program has; it never gets a window of its own.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  // Looked up at each request, so the session gets null while no live webview is labelled "main".
  Application* app = Application::current();
  auto webview = app ? app->webview("main") : nullptr;
  return webview ? static_cast<WebKitWebView*>(webview->native_handle()) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  Application* app = Application::current();
  // Without an application the session gets neither a description nor a view handler.
  if (!app) return;
  const auto& context = app->context();
  const GlibPtr<WebKitApplicationInfo, webkit_application_info_unref> owner(webkit_application_info_new());
  WebKitApplicationInfo* info = owner.get();
  webkit_application_info_set_name(info, context.settings.product_name.c_str());
  const auto& version = context.package_info.version;
  webkit_application_info_set_version(info, static_cast<guint64>(version.major),
                                      static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  // Connected per session, because this signal belongs to the session and not to the context.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

void serve_automation(WebKitWebContext* context) {
  main_thread::assert_current();
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

}  // namespace veltrane
