/*
 * Runs the application under test in this process and lets tests drive its pages.
 * ShellTest::start() serves the page from a local PageServer, points the settings at it, builds
 * and starts the application and waits for the main web view. The waiting is done by wait_until(),
 * which turns the default GLib main context on the calling thread; server replies, page loads and
 * script results are handled during such a wait. invoke() builds a script for run_js(), which
 * brings the page's answer back as JSON.
 */
#include "harness.h"

#include <cstdlib>
#include <memory>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "app/application_context_factory.h"
#include "app/shell_assembly.h"
#include "shell/webview.h"

namespace veltrane::testing {

bool on_wayland() {
  const char* backend = std::getenv("GDK_BACKEND");
  return backend && std::string_view(backend) == "wayland";
}

// Read once, so later changes to the variable have no effect. atoi() gives 0 for text that is no
// number, and anything below 1 becomes 1: "4" turns a 10 s deadline into 40 s, while "0" and
// "fast" leave it alone.
int deadline_scale() {
  static const int scale = [] {
    const char* text = std::getenv("VELTRANE_TEST_DEADLINE_SCALE");
    int value = text ? std::atoi(text) : 1;
    return value < 1 ? 1 : value;
  }();
  return scale;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds deadline) {
  return deadline * deadline_scale();
}

// The weak pointer sets m_view to null when the web view is destroyed, which is how the destructor
// knows whether there is still something to disconnect. The handler owns its own shared_ptr to the
// counter, freed together with the closure.
SchemeRequests::SchemeRequests(void* native_webview) : m_view(native_webview) {
  g_object_add_weak_pointer(G_OBJECT(m_view), &m_view);
  // The plus sign turns the lambda into a plain function pointer, which the G_CALLBACK cast needs.
  auto on_started = +[](WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer data) {
    if (g_str_has_prefix(webkit_uri_request_get_uri(request), "ipc:"))
      ++**static_cast<std::shared_ptr<int>*>(data);
  };
  m_handler = g_signal_connect_data(
      m_view, "resource-load-started", G_CALLBACK(on_started), new std::shared_ptr<int>(m_count),
      [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<int>*>(data); }, GConnectFlags(0));
}

SchemeRequests::~SchemeRequests() {
  if (!m_view) return;
  g_signal_handler_disconnect(m_view, m_handler);
  // Without this GLib would later write null into the freed member.
  g_object_remove_weak_pointer(G_OBJECT(m_view), &m_view);
}

// Every warning the toolkit logs while a test runs, after the default writer had it.
std::vector<std::string>& toolkit_warnings() {
  static std::vector<std::string> warnings;
  // The static initializer installs the writer on the first call only, as GLib allows one such
  // call per process. Warnings logged before that call are not collected.
  static bool installed = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
          if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
            for (gsize i = 0; i < count; ++i)
              if (std::string_view(fields[i].key) == "MESSAGE")
                warnings.emplace_back(static_cast<const char*>(fields[i].value));
          return g_log_writer_default(level, fields, count, nullptr);
        },
        nullptr, nullptr);
    return true;
  }();
  (void)installed;
  return warnings;
}

PageServer::PageServer() {
  auto* server = soup_server_new(nullptr, nullptr);
  m_server = server;
  // One handler without a path takes all requests, so pages can be added while the server runs.
  // The lookup is exact, and the query is not part of `path`: "/a?x=1" finds the page "/a", but
  // "/a/" does not.
  soup_server_add_handler(
      server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
        auto* self = static_cast<PageServer*>(data);
        auto it = self->m_pages.find(path);
        if (it == self->m_pages.end()) {
          soup_server_message_set_status(message, 404, nullptr);
          return;
        }
        const Page& page = it->second;
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        for (const auto& [name, value] : page.headers)
          soup_message_headers_append(headers, name.c_str(), value.c_str());
        soup_server_message_set_status(message, page.status, nullptr);
        // libsoup takes its own copy of the body, so a later add() for the same path cannot
        // disturb a reply being sent.
        soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY,
                                         page.body.data(), page.body.size());
      },
      this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, so test programs running side by side do not collide;
  // the real number is read back below.
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    ADD_FAILURE() << "cannot listen: " << error->message;
    g_error_free(error);
    return;
  }
  GSList* uris = soup_server_get_uris(server);
  m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

PageServer::~PageServer() {
  if (m_server) {
    soup_server_disconnect(static_cast<SoupServer*>(m_server));
    g_object_unref(m_server);
  }
}

// A second call for the same path replaces the page.
void PageServer::add(std::string path, std::string body, std::string content_type,
                     std::vector<std::pair<std::string, std::string>> headers, unsigned status) {
  m_pages[std::move(path)] = Page{std::move(body), std::move(content_type), std::move(headers), status};
}

void PageServer::redirect(std::string path, std::string location) {
  m_pages[std::move(path)] = Page{{}, "text/plain", {{"Location", std::move(location)}}, 303};
}

std::string PageServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

// The application goes while the page server still exists, and the short pump gives work queued by
// its teardown a chance to run before the next test.
void ShellTest::TearDown() {
  m_app.reset();
  pump_for(std::chrono::milliseconds(50));
}

// A failed ASSERT leaves only this function, not the test that called it, so m_app may still be
// null afterwards; run_js() checks for that.
void ShellTest::start(std::string html, SettingsTweak tweak) {
  m_server.add("/", std::move(html));
  auto settings = make_app_settings(m_server.url("/"));
  ASSERT_TRUE(settings) << settings.error().message;
  // Runs before the context is made from the settings, so its changes reach the application being
  // built.
  if (tweak) tweak(*settings);
  auto context = make_application_context(std::move(settings).value());
  ASSERT_TRUE(context) << context.error().message;
  auto builder = Application::Builder::create();
  ASSERT_TRUE(builder);
  install_bridge(*builder);
  auto app = builder->build(std::move(context).value());
  ASSERT_TRUE(app) << app.error().message;
  m_app = std::move(app).value();
  auto started = m_app->start();
  ASSERT_TRUE(started) << started.error().message;
  // A tweak may leave the application without a "main" web view, and then there is no load to wait
  // for.
  if (m_app->webview("main")) {
    ASSERT_TRUE(wait_for_load("main")) << "the main page did not load";
  }
}

bool ShellTest::wait_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + scaled(deadline);
  // A periodic wake-up so the deadline is seen even when nothing else happens.
  guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = false;
  // The condition is tested before the clock, so it is checked at least once, and once more after
  // the last iteration even when the deadline has passed.
  while (!(reached = done()) && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return reached;
}

// The time limit lies 100 ms beyond the duration, so the condition ends the wait: for 50 ms it
// holds at 50, ahead of the limit at 150. Only the limit is scaled.
void ShellTest::pump_for(std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  wait_until([&] { return std::chrono::steady_clock::now() >= end; },
             duration + std::chrono::milliseconds(100));
}

// Returns true when the program has exited in time, whatever its exit status. argv is taken by
// value because g_spawn_async() wants writable strings and a null at the end.
bool ShellTest::run_program(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                     &error)) {
    ADD_FAILURE() << argv.front() << ": " << error->message;
    g_error_free(error);
    return false;
  }
  // Shared with the watch, which may outlive this call when the program overstays the deadline.
  auto done = std::make_shared<bool>(false);
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid child, gint, gpointer data) {
        **static_cast<std::shared_ptr<bool>*>(data) = true;
        g_spawn_close_pid(child);
      },
      new std::shared_ptr<bool>(done),
      [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); });
  return wait_until([&] { return *done; });
}

bool ShellTest::wait_for_load(const std::string& webview_label) {
  auto webview = m_app->webview(webview_label);
  if (!webview) return false;
  auto* view = static_cast<WebKitWebView*>(webview->native_handle());
  // A view that has not begun to load is not loading either, so a URI is required as well. This
  // tells that loading ended, not that it succeeded.
  return wait_until([view] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); });
}

JsResult ShellTest::run_js(std::string_view body, const std::string& webview_label,
                           std::chrono::milliseconds deadline) {
  JsResult result;
  auto webview = m_app ? m_app->webview(webview_label) : nullptr;
  if (!webview) {
    result.error = "no web view " + webview_label;
    return result;
  }
  // The body becomes an async function, so it needs its own `return` and may use `await`.
  // Exceptions are caught in the page and sent back as ordinary JSON: "return 2" gives
  // {"ok":true,"value":2} and "throw 'x'" gives {"ok":false,"error":"x"}. undefined is turned into
  // null because JSON.stringify would drop the key.
  std::string wrapped =
      "try { const value = await (async () => { " + std::string(body) +
      " })(); return JSON.stringify({ok: true, value: value === undefined ? null : value}); }"
      " catch (e) { return JSON.stringify({ok: false, error: typeof e === 'string' ? e : "
      "(e && e.message !== undefined ? String(e.message) : e)}); }";
  struct State {
    bool done = false;
    std::string text;
    std::string failure;
  };
  // Shared with the callback, which lands after this call returns when the script overstays the
  // deadline (or when the web view goes away).
  auto shared = std::make_shared<State>();
  State& state = *shared;
  webkit_web_view_call_async_javascript_function(
      static_cast<WebKitWebView*>(webview->native_handle()), wrapped.c_str(), -1, nullptr, nullptr, nullptr,
      nullptr,
      [](GObject* object, GAsyncResult* async, gpointer data) {
        // Takes over the heap-allocated pointer, so State is released here if the caller has
        // already left.
        std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
        State* state = holder->get();
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), async, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          state->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          state->failure = error ? error->message : "script failed";
          g_clear_error(&error);
        }
        state->done = true;
      },
      new std::shared_ptr<State>(shared));
  // A timeout also fails the test itself, even when the caller ignores the result.
  if (!wait_until([&] { return state.done; }, deadline)) {
    result.error = "timed out";
    ADD_FAILURE() << "page script timed out: " << body;
    return result;
  }
  if (!state.failure.empty()) {
    result.error = state.failure;
    return result;
  }
  // The last argument makes a parse error return a discarded value instead of throwing.
  auto parsed = Json::parse(state.text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    result.error = "unreadable script result: " + state.text;
    return result;
  }
  result.ok = parsed.value("ok", false);
  if (result.ok)
    result.value = parsed["value"];
  else
    result.error = parsed["error"];
  return result;
}

// dump() quotes and escapes the command as a script literal, and the arguments are valid script as
// JSON: "plugin:image|size" with rid 7 becomes invoke("plugin:image|size", {"rid":7}).
JsResult ShellTest::invoke(std::string_view command, const Json& args, const std::string& webview_label) {
  return run_js("return await window.__SHELL_INTERNALS__.invoke(" + Json(std::string(command)).dump() + ", " +
                    args.dump() + ");",
                webview_label);
}

}  // namespace veltrane::testing
