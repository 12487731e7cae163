/*
 * Builds the single web context that the process's web views share, and answers the requests that
 * pages make to the schemes registered on it. The context is made inside a static initializer on
 * the first call of shared_web_context(), so its settings are chosen once and hold until the
 * process ends. Scheme handlers look up the current application for each request, because the
 * context can outlive it. The automation switch is read during that same build and kept in a
 * global that automation_allowed() reports.
 */
#include "shell/web_context.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "settings/shell_scheme.h"
#include "shell/application.h"
#include "shell/automation.h"
#include "shell/downloads.h"
#include "shell/persistent_cookies.h"
#include "shell/recovery_page.h"
#include "shell/scheme_request_impl.h"
#include "shell/store_health.h"
#include "shell/web_process_memory.h"

namespace veltrane {

namespace {

bool g_automation = false;

// Hands the request to the application's hooks, which answer it. Without an application it is
// finished with an error, so the page's fetch fails instead of staying pending.
void on_ipc_scheme(WebKitURISchemeRequest* request, gpointer) {
  Application* app = Application::current();
  if (!app) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application has ended"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  app->hooks().on_ipc_request(SchemeRequest(make_scheme_request(request)));
}

void on_shell_scheme(WebKitURISchemeRequest* request, gpointer) {
  SchemeRequest wrapped(make_scheme_request(request));
  Application* app = Application::current();
  std::string origin = "shell://localhost";
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    if (const char* uri = webkit_web_view_get_uri(view)) {
      if (GUriPtr parsed{g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr)}) {
        int port = g_uri_get_port(parsed.get());
        const char* host = g_uri_get_host(parsed.get());
        const char* scheme = g_uri_get_scheme(parsed.get());
        origin = port > 0 ? fmt::format("{}://{}:{}", scheme, host ? host : "", port)
                          : fmt::format("{}://{}", scheme, host ? host : "");
      }
    }
  }
  // Static because `assets` is a reference: the empty set must still exist when the answer is made
  // without an application.
  static const AssetSet empty_assets;
  const AssetSet& assets = app ? app->context().assets : empty_assets;
  SchemeAnswer answer = answer_shell_scheme(wrapped.path(), assets, origin);
  HeaderList headers = std::move(answer.headers);
  if (!answer.content_type.empty()) headers.emplace_back("Content-Type", answer.content_type);
  wrapped.respond(answer.status, std::move(headers), std::move(answer.body));
}

// The shell's own page is loaded as text by the shell itself; nothing is ever fetched from its
// scheme, whoever asks.
void on_recovery_scheme(WebKitURISchemeRequest* request, gpointer) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

WebKitWebContext* shared_web_context() {
  // Nothing called in this initializer may call shared_web_context() or automation_allowed():
  // entering a static's initialization again from within itself is undefined.
  static WebKitWebContext* context = [] {
    Application* app = Application::current();
    WebKitWebContext* ctx = new_memory_limited_web_context(app ? app->web_process_memory()
                                                               : web_process_memory_for_this_machine());
    // The engine opens its stores lazily, once a web view needs them, so this comes first.
    if (std::optional<StoreFolders> folders = engine_store_folders(ctx)) look_after_stores(*folders);
    const char* automation = std::getenv("SHELL_WEBVIEW_AUTOMATION");
    // Exactly "true" turns it on; "1", "TRUE" or an unset variable leaves it off.
    g_automation = automation && std::strcmp(automation, "true") == 0;
    webkit_web_context_set_automation_allowed(ctx, g_automation);
    if (g_automation) serve_automation(ctx);
    webkit_web_context_register_uri_scheme(ctx, "ipc", on_ipc_scheme, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(ctx, "shell", on_shell_scheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
    // Secure lets an https page use these schemes without being stopped for mixed content;
    // CORS-enabled lets pages of another origin send them requests.
    for (const char* scheme : {"ipc", "shell"}) {
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    std::string recovery(kRecoveryScheme);
    webkit_web_context_register_uri_scheme(ctx, recovery.c_str(), on_recovery_scheme, nullptr, nullptr);
    // No other page may show, frame or link to the shell's own page.
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, recovery.c_str());
    keep_cookies_persistently(ctx);
    handle_downloads(ctx);
    return ctx;
  }();
  return context;
}

bool automation_allowed() {
  // The context must be built first, since g_automation is still false until then.
  shared_web_context();
  return g_automation;
}

}  // namespace veltrane
