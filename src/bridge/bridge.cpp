/*
 * Connects the shell's hooks to the page side. Construction creates the event bus and channel
 * queue, hands them to the plugin factory, and derives the page scripts and the dispatcher from
 * the resulting families. Calls from either transport then go to that one dispatcher, while window
 * and document changes go to the event bus, which finds web views by label. Destroying a window
 * clears both its queued payloads and its event state.
 */
#include "bridge/bridge.h"

#include <string_view>

#include <glib.h>

#include "bridge/channel_plugin.h"
#include "bridge/message_transport.h"
#include "bridge/scheme_transport.h"
#include "settings/content_address.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

namespace {

// The names returned are literals, so the view stays valid; a value outside the enumeration gives
// an empty name.
std::string_view event_name(ShellEvent event) {
  switch (event) {
    case ShellEvent::Resized: return "shell://resize";
    case ShellEvent::Moved: return "shell://move";
    case ShellEvent::CloseRequested: return "shell://close-requested";
    case ShellEvent::Destroyed: return "shell://destroyed";
    case ShellEvent::Focused: return "shell://focus";
    case ShellEvent::Blurred: return "shell://blur";
    case ShellEvent::ScaleChanged: return "shell://scale-change";
    case ShellEvent::ThemeChanged: return "shell://theme-changed";
    case ShellEvent::DragEnter: return "shell://drag-enter";
    case ShellEvent::DragOver: return "shell://drag-over";
    case ShellEvent::DragDrop: return "shell://drag-drop";
    case ShellEvent::DragLeave: return "shell://drag-leave";
  }
  return {};
}

bool is_drag(ShellEvent event) {
  return event == ShellEvent::DragEnter || event == ShellEvent::DragOver || event == ShellEvent::DragDrop ||
         event == ShellEvent::DragLeave;
}

// The base address against which page origins are judged: the frontend address, else the
// shell's own scheme.
Url base_address(const AppSettings& settings) {
  // The frontend setting can hold something other than an address; only the Url alternative
  // counts, and anything else falls through to the shell's scheme.
  if (settings.build.frontend)
    if (const auto* url = std::get_if<Url>(&*settings.build.frontend)) return *url;
  return shell_scheme_base();
}

}  // namespace

// The services are initialised before the body runs because the factory receives them. Both label
// lookups capture the application by reference, so it must outlive every holder of the bus or the
// channel context.
Bridge::Bridge(Application& app, const PluginFactory& make_plugins)
    : m_app(app),
      m_services{app,
                 std::make_shared<EventBus>([&app](std::string_view label) -> std::shared_ptr<ScriptTarget> {
                   return app.webview(label);
                 }),
                 ChannelContext{std::make_shared<ChannelDataQueue>(),
                                [&app](const std::string& label) -> std::shared_ptr<ScriptTarget> {
                                  return app.webview(label);
                                }}} {
  auto plugins = make_plugins(m_services);
  plugins.push_back(std::make_unique<ChannelPlugin>(m_services.channels.queue));
  // The scripts read the plugin list here, before it is moved into the dispatcher below; swapping
  // the two would give them an emptied list.
  m_scripts = std::make_unique<PageScripts>(app.invoke_key(), plugins);
  AccessDecision decision(app.context().access_authority, base_address(app.context().settings), app.invoke_key());
  m_dispatcher = std::make_unique<Dispatcher>(app, std::move(decision), std::move(plugins));
}

std::vector<std::string> Bridge::page_scripts(const Webview& webview) {
  // A web view may have no window at this point, in which case its own label stands in for the
  // window's.
  auto window = webview.window();
  return m_scripts->for_webview(window ? window->label() : webview.label(), webview.label());
}

void Bridge::on_ipc_request(SchemeRequest request) { handle_scheme_request(std::move(request), m_app, *m_dispatcher); }

void Bridge::on_script_message(Webview& webview, std::string message) {
  handle_script_message(webview.shared_from_this(), message, *m_dispatcher, m_services.channels);
}

// A page listening for the close request keeps the window open.
bool Bridge::keeps_window_open(Window& window) {
  return m_services.events->has_window_listener(window.label(), "shell://close-requested");
}

void Bridge::on_shell_event(ShellEvent event, Window& window, Webview* webview, const Json& payload) {
  auto name = event_name(event);
  auto& events = *m_services.events;
  Result<void> emitted;
  // A web-view window (one web view under the window's own label, as the main window is) reports
  // its drags as the window, whichever of the two saw them.
  const bool webview_window =
      window.webviews().size() == 1 && window.webviews().front()->label() == window.label();
  // For example, a window "main" whose only web view is also "main" sends a drag to any target
  // labelled "main". With a second web view, or a different label, a drag seen by a web view goes
  // out under that web view's label instead, and one without a web view goes out for the window.
  if (is_drag(event) && webview_window) {
    emitted = events.emit_to(DeliveryTarget::any_label(window.label()), name, payload);
  } else if (is_drag(event) && webview) {
    emitted = events.emit_for_webview(webview->label(), name, payload);
  } else {
    emitted = events.emit_for_window(window.label(), name, payload);
  }
  // A failed delivery is only logged, so the shell carries on. The name is copied into a string
  // because %s needs a terminating null byte.
  if (!emitted) g_warning("could not deliver %s: %s", std::string(name).c_str(), emitted.error().message.c_str());
}

void Bridge::on_window_created(Window& window) {
  // The families hear of the window before the event goes out, so their own handling has run by
  // the time listeners are told.
  for (const auto& plugin : m_dispatcher->plugins()) plugin->on_window_created(window);
  (void)m_services.events->emit("shell://window-created", Json{{"label", window.label()}});
}

void Bridge::on_webview_created(Webview& webview) {
  (void)m_services.events->emit("shell://webview-created", Json{{"label", webview.label()}});
}

void Bridge::on_document_committed(Webview& webview, const DocumentCommit& commit) {
  m_services.events->commit_document(webview.label(), commit.document, commit.entry, commit.history);
}

void Bridge::on_document_message(Webview& webview, std::string message) {
  m_services.events->document_said(webview.label(), message);
}

void Bridge::on_window_destroyed(Window& window) {
  // Labels are gathered while the web views can still be listed, then passed to the bus in one
  // call; payloads nobody can fetch any more are dropped along the way.
  std::vector<std::string> labels;
  for (const auto& webview : window.webviews()) {
    labels.push_back(webview->label());
    m_services.channels.queue->discard(webview->label());
  }
  m_services.events->remove_window(labels);
}

}  // namespace veltrane
