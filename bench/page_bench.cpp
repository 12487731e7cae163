/*
 * Serves the pages, starts the application, runs page scripts and turns timed runs into table
 * rows. Nothing here spins a separate main loop: the waiting functions iterate GLib's default main
 * context themselves, and page loads, script results and the server's replies are dispatched from
 * it. A PageServer therefore has to outlive the loads that use its addresses. Failures to listen,
 * assemble, start or run a script end the process, so callers get no error to handle.
 */
#include "page_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "app/application_context_factory.h"
#include "app/shell_assembly.h"

namespace veltrane::bench {

PageServer::PageServer() {
  m_server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(
      m_server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
        // Static because SOUP_MEMORY_STATIC makes libsoup keep the pointer without copying, so the
        // bytes must outlive every response.
        static const std::string page = "<!doctype html><title>bench</title><p>bench</p>";
        if (std::strcmp(path, "/messages") == 0)
          soup_message_headers_append(soup_server_message_get_response_headers(message),
                                      "Content-Security-Policy", "connect-src 'self'");
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, page.data(), page.size());
      },
      nullptr, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, which is read back from the server's URI below.
  if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "cannot listen: %s\n", error->message);
    std::exit(1);
  }
  GSList* uris = soup_server_get_uris(m_server);
  m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

PageServer::~PageServer() {
  g_object_unref(m_server);
}

std::string PageServer::url(const char* path) const {
  return fmt::format("http://127.0.0.1:{}{}", m_port, path);
}

BenchApplication start_application(const std::string& address) {
  auto settings = make_app_settings(address);
  // A settings error is carried into app_context, so the single check below covers both steps.
  auto app_context = settings ? make_application_context(std::move(settings).value()) : settings.take_error();
  auto builder = Application::Builder::create();
  if (!app_context || !builder) {
    std::fprintf(stderr, "cannot assemble the application\n");
    std::exit(1);
  }
  // The bridge is installed before build() makes the application, whose hooks
  // BenchApplication::bridge() casts to Bridge.
  install_bridge(*builder);
  auto app = builder->build(std::move(app_context).value());
  if (!app || !(*app)->start()) {
    std::fprintf(stderr, "cannot start the application\n");
    std::exit(1);
  }
  BenchApplication started{std::move(app).value(), nullptr, nullptr};
  started.webview = started.app->webview("main");
  started.view = static_cast<WebKitWebView*>(started.webview->native_handle());
  // Before the first load begins the view is not loading either, so a missing URI also keeps the
  // wait going.
  while (webkit_web_view_is_loading(started.view) || !webkit_web_view_get_uri(started.view))
    g_main_context_iteration(nullptr, TRUE);
  return started;
}

// `done` is a reference read again after each iteration, so a callback dispatched here must set
// it. TRUE blocks until a source is ready instead of spinning.
void pump_until(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

Json run_js(WebKitWebView* view, const std::string& body) {
  struct State {
    bool done = false;
    std::string text;
  } state;
  // The body must return something JSON can express: `return 1 + 1` comes back as the text "2" and
  // parses to the number 2. The inner async function lets the body use await.
  std::string wrapped = "return JSON.stringify(await (async () => { " + body + " })());";
  // The callback writes to `state` on this stack frame, which stays valid because pump_until
  // returns only once the callback has set done.
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* async, gpointer data) {
        auto* state = static_cast<State*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), async, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          state->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          std::fprintf(stderr, "page script failed: %s\n", error->message);
          std::exit(1);
        }
        state->done = true;
      },
      &state);
  pump_until(state.done);
  return Json::parse(state.text);
}

// The address is compared exactly with the view's URI, so it must be spelled as the engine reports
// it; after a redirect elsewhere the wait would not end.
void load(WebKitWebView* view, const std::string& address) {
  webkit_web_view_load_uri(view, address.c_str());
  while (webkit_web_view_is_loading(view) || address != webkit_web_view_get_uri(view))
    g_main_context_iteration(nullptr, TRUE);
}

// Unset or any other value gives nullopt, and the measuring templates then run every side.
std::optional<Side> only_side() {
  const char* side = std::getenv("VELTRANE_BENCH_SIDE");
  if (side && std::strcmp(side, "ours") == 0) return Side::Ours;
  if (side && std::strcmp(side, "bare") == 0) return Side::Bare;
  if (side && std::strcmp(side, "floor") == 0) return Side::Floor;
  return std::nullopt;
}

std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
    char chunk[4096];
    // A read gives 0 at the end of the stream and -1 on an error; either ends the loop.
    for (gssize n; (n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0;)
      body.append(chunk, static_cast<std::size_t>(n));
    g_object_unref(stream);
  }
  return body;
}

double now_seconds() {
  return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

// Both vectors must have the same length and at least one pair. Ratios are taken per pair before
// the median: ours {2, 6, 9} against bare {1, 2, 9} gives 2, 3 and 1, so the ratio is 2, although
// the medians 6 and 2 would give 3.
Figures figures(const std::vector<double>& ours, const std::vector<double>& bare) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / bare[i]);
  auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  return {median(ours), median(bare), median(ratios), *lowest, *highest};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Needs at least one value. Seven runs pick index 3, the middle one; an even count picks the
  // upper of the two middle values.
  return values[values.size() / 2];
}

void print_header(const char* ours_title) {
  std::printf("| %-46s | %12s | %12s | %7s | %11s |\n", "case", ours_title, "bare engine", "ratio",
              "ratio range");
  // Each rule is two dashes wider than its column, covering the spaces beside the bars.
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(9, '-').c_str(), std::string(13, '-').c_str());
}

// The bare figure sets the decimals for both columns, so the two numbers in a row stay comparable.
void print_row(const std::string& what, const Figures& figures) {
  // Rates in whole units; per-call times keep a decimal.
  const int decimals = figures.bare < 1'000 ? 1 : 0;
  std::printf("| %-46s | %12.*f | %12.*f | %6.2fx | %.2f-%.2fx |\n", what.c_str(), decimals, figures.ours,
              decimals, figures.bare, figures.ratio, figures.lowest_ratio, figures.highest_ratio);
  std::fflush(stdout);
}

}  // namespace veltrane::bench
