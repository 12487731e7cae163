/*
 * Makes the web views of the shell and connects each to its Webview, the object the rest of the
 * program holds. create_webview() first fills a content manager with scripts and message handlers,
 * then builds the widget around it, then attaches the behaviours that need the widget. Messages
 * from the page go through weak pointers to the application's hooks, while scripts and loads go
 * the other way through the borrowed view pointer. When the widget is destroyed that pointer is
 * cleared, so a Webview may outlive its widget and its calls then do nothing.
 */
#include "shell/webview.h"

#include "shell/application.h"
#include "shell/crashed_document.h"
#include "shell/document_commits.h"
#include "shell/download_gate.h"
#include "shell/load_recovery.h"
#include "shell/main_thread.h"
#include "shell/mouse_buttons.h"
#include "shell/navigation_policy.h"
#include "shell/recovery_page.h"
#include "shell/script_dialogs.h"
#include "shell/shell_hooks.h"
#include "shell/toolkit_objects.h"
#include "shell/web_context.h"
#include "shell/webview_close.h"
#include "shell/webkit_compat.h"
#include "shell_scripts_js.h"

namespace veltrane {

namespace {

constexpr const char* kWebviewKey = "veltrane-webview";

// The weak pointer belongs to the signal connection. A message that arrives after the Webview, its
// widget or the application has ended is dropped.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* weak = static_cast<std::weak_ptr<Webview>*>(data);
  auto webview = weak->lock();
  Application* app = Application::current();
  if (!webview || !webview->alive() || !app) return;
  app->hooks().on_script_message(*webview, compat::script_message_text(result));
}

void on_document_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock();
  Application* app = Application::current();
  if (!webview || !webview->alive() || !app) return;
  app->hooks().on_document_message(*webview, compat::script_message_text(result));
}

// Adds a script that runs in the top frame only, before the page's own scripts. The null allow
// list means every address except the blocked pattern.
void add_script(WebKitUserContentManager* manager, std::string_view source) {
  std::string text(source);
  // The shell's own page gets none of them: it has no command access.
  std::string recovery_pattern(kRecoveryPattern);
  const char* blocked[] = {recovery_pattern.c_str(), nullptr};
  const GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, blocked));
  webkit_user_content_manager_add_script(manager, script.get());
}

void apply_settings(WebKitWebView* view, const WindowDefinition& definition) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_page_cache(settings, TRUE);
  // Developer tools stay off unless the definition asks for them: an unset value counts as false.
  webkit_settings_set_enable_developer_extras(settings, definition.devtools.value_or(false));
  webkit_settings_set_enable_javascript(settings, !definition.javascript_disabled);
  if (definition.user_agent) webkit_settings_set_user_agent(settings, definition.user_agent->c_str());
  // Composition text stays in the input method's own window instead of being drawn into the page.
  if (WebKitInputMethodContext* input = webkit_web_view_get_input_method_context(view))
    webkit_input_method_context_set_enable_preedit(input, FALSE);
}

}  // namespace

Webview::Webview(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Webview::~Webview() = default;

const std::string& Webview::label() const { return m_impl->label; }

// Null once the window is gone. The window holds its web views strongly, so a strong pointer back
// would keep both alive forever.
std::shared_ptr<Window> Webview::window() const { return m_impl->window.lock(); }

ResourceStore& Webview::resources() { return m_impl->resources; }

bool Webview::alive() const { return m_impl->alive.load(); }

std::uint64_t Webview::document() const { return m_impl->document.load(); }

// Null before create_webview() has set the view and again after the widget's destruction.
void* Webview::native_handle() const { return m_impl->view; }

// The work is passed to the main thread, and the view is checked there, when the script is about
// to run, since it may be destroyed in between. The weak pointer keeps a queued script from
// prolonging the Webview's life. The length is passed explicitly, and with no callback the
// script's result and errors are discarded.
void Webview::evaluate_script(std::string script) {
  main_thread::run_in_order([weak = weak_from_this(), script = std::move(script)] {
    auto self = weak.lock();
    if (!self || !self->alive() || !self->m_impl->view) return;
    webkit_web_view_evaluate_javascript(self->m_impl->view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

// Empty when the view is gone or has no address yet.
std::string Webview::document_address() const {
  main_thread::assert_current();
  const char* uri = m_impl->view ? webkit_web_view_get_uri(m_impl->view) : nullptr;
  return uri ? uri : "";
}

void Webview::load(const std::string& address) {
  main_thread::assert_current();
  if (!m_impl->view) return;
  // Set before the load starts, so that the load's own signals already find the new address.
  set_app_address(m_impl->view, address);
  webkit_web_view_load_uri(m_impl->view, address.c_str());
}

// Null for a view that create_webview() did not make, and for one whose Webview has ended.
std::shared_ptr<Webview> webview_of(WebKitWebView* view) {
  auto* weak = attached<std::weak_ptr<Webview>>(view, kWebviewKey);
  return weak ? weak->lock() : nullptr;
}

// The order matters: scripts and message handlers are in place before the widget exists, so the
// first document already gets them. The caller owns the returned Webview, but the widget still has
// to be put into a container.
std::shared_ptr<Webview> create_webview(Application& app, const std::shared_ptr<Window>& window,
                                        const WindowDefinition& definition) {
  auto impl = std::make_unique<Webview::Impl>();
  impl->label = definition.label;
  impl->window = window;
  // Made before its widget because the hooks and the message handlers below refer to it. Until the
  // view is set further down, it is alive but has a null view.
  auto webview = std::make_shared<Webview>(std::move(impl));

  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  // Scripts run in the order they are added, so the channel is there before the hooks' page
  // scripts run.
  add_script(manager.get(), js::ipc_channel_js);
  // A test driver answers dialogs itself, through the engine's own.
  if (!automation_allowed()) add_script(manager.get(), script_dialogs_script());
  for (const auto& script : app.hooks().page_scripts(*webview)) add_script(manager.get(), script);
  webkit_user_content_manager_register_script_message_handler(manager.get(), "ipc");
  // Each connection gets a weak pointer of its own, deleted by the closure's notifier when the
  // connection goes. A strong one would keep the Webview alive as long as the manager.
  auto* weak = new std::weak_ptr<Webview>(webview);
  g_signal_connect_data(
      manager.get(), "script-message-received::ipc", G_CALLBACK(on_script_message), weak,
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler(manager.get(), kDocumentMessageHandler);
  g_signal_connect_data(
      manager.get(), (std::string("script-message-received::") + kDocumentMessageHandler).c_str(),
      G_CALLBACK(on_document_message), new std::weak_ptr<Webview>(webview),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Webview>*>(data); }, GConnectFlags{});

  // These properties can only be given at construction, which is why the manager is filled first.
  // The view takes its own reference to the manager, so the local one may go at the end of this
  // function.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shared_web_context(),
                                            "user-content-manager", manager.get(),
                                            "is-controlled-by-automation", automation_allowed(), nullptr));
  // From here on webview_of() finds the Webview. The view owns this weak pointer, and the
  // "destroy" handler below borrows it.
  attach(view, kWebviewKey, std::make_unique<std::weak_ptr<Webview>>(webview));
  apply_settings(view, definition);
  handle_mouse_buttons(view);
  // Before any handler that decides policies: it only notes what they are asked.
  watch_download_requests(view);
  handle_script_dialogs(view);
  if (auto address = resolve_content_address(definition.url, app.context().settings.build))
    keep_navigations_in_app(view, *address);
  watch_load_recovery(app, view);
  // Set before the next three calls, which receive only the Webview and can reach the widget just
  // through it.
  webview->impl().view = view;
  watch_document_commits(webview);
  release_resources_of_crashed_documents(webview);
  handle_close_requests(webview);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto webview = static_cast<std::weak_ptr<Webview>*>(data)->lock();
                     if (!webview) return;
                     // Marked as ended before anything is released, so code that checks alive()
                     // stops first. A script still queued by evaluate_script() then finds no view
                     // and returns, and the resources are freed now even if others still hold the
                     // Webview.
                     webview->impl().alive = false;
                     webview->impl().view = nullptr;
                     webview->resources().clear();
                   }),
                   attached<std::weak_ptr<Webview>>(view, kWebviewKey));
  return webview;
}

}  // namespace veltrane
