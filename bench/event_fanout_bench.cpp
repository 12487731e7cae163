// Event fan-out benchmark: deliveries per second from one emission to 100, 1,000 and 10,000 page
// listeners and from 10,000 emissions to one listener, emitted natively through the event bus and
// from the page with "plugin:event|emit". The bare engine hands the same emissions to a copy of the
// page's own delivery function and listener store, and, for the fan-out rows against a plain loop,
// calls the same handlers from a plain list; from the page, its emissions travel on the wire ours
// uses, a call on a scheme, and, in the rows "bare by message", as script messages. Needs a
// display: run it under tests/with-display.sh.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "event_scripts_js.h"
#include "page_bench.h"

namespace veltrane::bench {
namespace {

// One emission to 1,000 listeners takes about half a millisecond. Each run times emissions one
// after the other, each waiting until the page counted all its deliveries, until this many
// deliveries, or this many emissions for few listeners, whose emissions take nearly as long:
// shorter runs on a shared machine move too much.
constexpr int kFanoutDeliveries = 1'000'000;
constexpr int kMostFanoutEmissions = 2'000;
constexpr int kSingleEmissions = 10'000;
constexpr const char* kSingleEvent = "bench:single";

// One event per listener count, so every case finds exactly its listeners in the store.
struct Fanout {
  int listeners;
  const char* event;
  const char* shown;  // the count as the case names it
};
constexpr Fanout kFanouts[] = {
    {100, "bench:fanout-100", "100"},
    {1'000, "bench:fanout-1000", "1,000"},
    {10'000, "bench:fanout-10000", "10,000"},
};

const Json& payload() {
  static const Json value = {{"n", 1}, {"kind", "bench"}, {"text", "an event payload of a typical size"}};
  return value;
}

// The bare page's listeners: the page's own listener store and delivery function, under other
// global names, so the bare side runs the very loop ours runs over a store of the same shape.
constexpr std::string_view kBareStore = "__fanBareStore";
constexpr std::string_view kBareDeliver = "__fanBareDeliver";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string bare_page_script(std::string_view script) {
  return replaced(replaced(std::string(script), "__internal_unstable_listeners_object_id__", kBareStore),
                  "__internal_unstable_listeners_function_id__", kBareDeliver);
}

// Page side. Our listeners are registered with "plugin:event|listen", their targets cycling
// through the kinds an emission to everything reaches. The bare side records as many listeners of
// its own, with the same targets and handlers registered with the same `transformCallback`,
// directly in its store as each of ours is answered (ids 0 to count - 1), and keeps as many
// handlers in a plain list. All run one handler body, which counts deliveries and, at every
// `step` of them, wakes the page's own waiter or the native side (script message "fanDone").
constexpr std::string_view kPageHelpers = R"(
window.__fan = (() => {
  const internals = window.__SHELL_INTERNALS__;
  const state = {count: 0, sum: 0, step: 0, next: 0, notify: false, waiter: null};
  const handler = (envelope) => {
    state.sum += envelope.payload.n;
    if (++state.count !== state.next) return;
    state.next += state.step;
    if (state.notify) window.webkit.messageHandlers.fanDone.postMessage(state.count);
    if (state.waiter) { const wake = state.waiter; state.waiter = null; wake(); }
  };
  const targets = [{kind: 'Any'}, {kind: 'Window', label: 'main'}, {kind: 'WebviewWindow', label: 'main'},
                   {kind: 'AnyLabel', label: 'main'}];
  const bare = {};
  const bareListen = BARE_LISTEN;
  BARE_DELIVERY
  const arm = (step, notify) => Object.assign(state, {count: 0, sum: 0, step, next: step, notify});
  const reached = () => new Promise((resolve) => { state.waiter = resolve; });
  return {
    // The bare listeners grow along with ours, amid the same calls: a store and handlers made in
    // a quiet loop would sit closer together in memory than any a page registers over time.
    setup: async (event, count) => {
      await Promise.all(Array.from({length: count}, (_, i) => {
        const target = targets[i % targets.length];
        const bareHandler = internals.transformCallback(handler);
        const ours = internals.transformCallback(handler);
        const listened = internals.invoke('plugin:event|listen', {event, target, handler: ours});
        // Made when ours is answered, with its own target object, as ours get from the listen
        // script's literal.
        const listener = {target, handlerId: bareHandler};
        return listened.then(() => bareListen(event, i, JSON.parse(JSON.stringify(listener))));
      }));
      bare[event] = Array.from({length: count}, () => (envelope) => handler(envelope));
    },
    arm,
    delivered: () => state.sum,
    // The plain loop: every handler of the event gets its own envelope.
    plainDeliver: (eventData) => {
      const handlers = bare[eventData.event];
      for (let i = 0; i < handlers.length; i++)
        handlers[i]({event: eventData.event, payload: eventData.payload, id: i});
    },
    // Calls per second of `calls` invokes of a command that answers at once, all sent together:
    // what a page emission is held against.
    invokeRate: async (calls) => {
      const begin = performance.now();
      await Promise.all(Array.from({length: calls}, () => internals.invoke('plugin:app|version')));
      return calls / ((performance.now() - begin) / 1000);
    },
    // Deliveries per second of `emissions` emissions from the page, each reaching `listeners`;
    // `sequential` waits for each emission's deliveries before the next. `side` is 'ours', or the
    // bare side's loop ('same' or 'plain') and its wire: 'scheme', a POST with the headers ours
    // sends whose answer it reads, or 'message', a script message.
    fromPage: async (side, event, emissions, listeners, sequential) => {
      arm(sequential ? listeners : listeners * emissions, false);
      const payload = PAYLOAD;
      const bareBody = () => JSON.stringify({event, payload, loop: side.loop});
      const emit = side === 'ours'
          ? () => internals.invoke('plugin:event|emit', {event, payload})
          : side.wire === 'message'
          ? () => window.webkit.messageHandlers.fanBare.postMessage(bareBody())
          : () => fetch('fanbare://localhost/emit', {method: 'POST', body: bareBody(), headers: {
                'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
                'Shell-Invoke-Key': '01234567890123456789'}}).then((response) => response.json());
      const answers = [];
      const begin = performance.now();
      for (let k = 0; k < emissions; k++) {
        const done = sequential ? reached() : null;
        answers.push(emit());
        if (done) await done;
      }
      if (!sequential) await reached();
      const seconds = (performance.now() - begin) / 1000;
      await Promise.all(answers);
      if (state.sum !== listeners * emissions) throw new Error(`counted ${state.sum} deliveries`);
      return listeners * emissions / seconds;
    },
  };
})();
)";

int g_done_signals = 0;

void on_fan_done(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  ++g_done_signals;
}

void wait_for_done_signals(int count) {
  while (g_done_signals < count) g_main_context_iteration(nullptr, TRUE);
}

// How many listeners the bare store holds per event: its ids are 0 to that count - 1.
std::map<std::string, int, std::less<>> g_bare_listeners;

enum class Bare { SameLoop, PlainLoop };

// The bare emission's script: the envelope to the copy of our delivery function with the bare
// store's ids, or to the plain loop.
std::string bare_script(Bare bare, std::string_view event, const Json& payload) {
  const std::string envelope = Json{{"event", event}, {"payload", payload}}.dump();
  if (bare == Bare::PlainLoop) return fmt::format("window.__fan.plainDeliver({});", envelope);
  return fmt::format("window.{}({},{{\"runs\":[0,{}]}});", kBareDeliver, envelope,
                     g_bare_listeners.find(event)->second);
}

// A bare page-side emission: its text is the envelope's JSON with the loop it asks for, parsed as
// any real handler must and handed on in one evaluate.
void deliver_bare(WebKitWebView* view, std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  const Bare bare = message["loop"] == "plain" ? Bare::PlainLoop : Bare::SameLoop;
  std::string script = bare_script(bare, message["event"].get<std::string>(), message["payload"]);
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void on_fan_bare(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  G_GNUC_END_IGNORE_DEPRECATIONS
  char* text = jsc_value_to_string(value);
  deliver_bare(WEBKIT_WEB_VIEW(view), text);
  g_free(text);
}

// The bare emission on the wire ours uses: a POST whose body is the emission, delivered before it
// is answered, as "emit" answers after its deliveries. The preflight is answered too, with the
// CORS headers a cross-origin page needs, as our scheme answers them.
void on_fan_bare_scheme(WebKitURISchemeRequest* request, gpointer view) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const bool preflight = method && std::strcmp(method, "OPTIONS") == 0;
  if (!preflight) {
    deliver_bare(WEBKIT_WEB_VIEW(view), request_body(request));
  }
  static constexpr std::string_view kAnswer = "null";
  GBytes* answer = preflight ? g_bytes_new_static("", 0) : g_bytes_new_static(kAnswer.data(), kAnswer.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(answer);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(answer)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Shell-Response");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(answer);
}

enum class Pacing { Sequential, AllAtOnce };

// Deliveries per second of `emissions` native emissions, each reaching `listeners`: through the
// event bus, or as one evaluate of the bare delivery per emission. The clock runs on the native
// side until the page has reported its last delivery.
double native_rate(const BenchApplication& started, Side side, Bare bare, const char* event, int emissions,
                   int listeners, Pacing pacing) {
  const bool sequential = pacing == Pacing::Sequential;
  run_js(started.view, fmt::format("window.__fan.arm({}, true); return null;",
                                   sequential ? listeners : listeners * emissions));
  EventBus& events = *started.bridge().services().events;
  g_done_signals = 0;
  const double begin = now_seconds();
  for (int k = 0; k < emissions; ++k) {
    if (side == Side::Ours) {
      if (!events.emit(event, payload())) std::exit(1);
    } else {
      std::string script = bare_script(bare, event, payload());
      webkit_web_view_evaluate_javascript(started.view, script.data(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (sequential) wait_for_done_signals(k + 1);
  }
  wait_for_done_signals(sequential ? emissions : 1);
  const double seconds = now_seconds() - begin;
  const auto delivered = run_js(started.view, "return window.__fan.delivered();").get<long>();
  if (delivered != static_cast<long>(emissions) * listeners) {
    std::fprintf(stderr, "counted %ld deliveries\n", delivered);
    std::exit(1);
  }
  return static_cast<double>(emissions) * listeners / seconds;
}

Figures measure_native(const BenchApplication& started, Bare bare, const char* event, int emissions,
                       int listeners, Pacing pacing) {
  return measure(
      [&](Side side) { return native_rate(started, side, bare, event, emissions, listeners, pacing); });
}

// How the bare page sends its emissions: as ours does, or as a script message.
enum class Wire { Scheme, Message };

Figures measure_page(const BenchApplication& started, Bare bare, Wire wire, const char* event, int emissions,
                     int listeners, Pacing pacing) {
  const std::string bare_side =
      fmt::format("{{loop: '{}', wire: '{}'}}", bare == Bare::PlainLoop ? "plain" : "same",
                  wire == Wire::Scheme ? "scheme" : "message");
  return measure([&](Side side) {
    return run_js(started.view,
                  fmt::format("return await window.__fan.fromPage({}, {}, {}, {}, {});",
                              side == Side::Ours ? "'ours'" : bare_side, Json(event).dump(), emissions,
                              listeners, pacing == Pacing::Sequential ? "true" : "false"))
        .get<double>();
  });
}

int run(const std::string& filter) {
  PageServer server;
  auto started = start_application(server.url("/"));
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(started.view);
  webkit_user_content_manager_register_script_message_handler(manager, "fanDone");
  g_signal_connect(manager, "script-message-received::fanDone", G_CALLBACK(on_fan_done), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "fanBare");
  g_signal_connect(manager, "script-message-received::fanBare", G_CALLBACK(on_fan_bare), started.view);
  // On the application's own context, which is not the engine's default one.
  WebKitWebContext* context = webkit_web_view_get_context(started.view);
  webkit_web_context_register_uri_scheme(context, "fanbare", on_fan_bare_scheme, started.view, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "fanbare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "fanbare");

  std::string helpers = replaced(std::string(kPageHelpers), "PAYLOAD", payload().dump());
  helpers = replaced(std::move(helpers), "BARE_LISTEN", bare_page_script(js::event_listen_js));
  helpers = replaced(std::move(helpers), "BARE_DELIVERY", bare_page_script(js::event_delivery_js));
  run_js(started.view, helpers + " return null;");
  auto setup = [&](const char* event, int listeners) {
    run_js(started.view,
           fmt::format("await window.__fan.setup({}, {}); return null;", Json(event).dump(), listeners));
    g_bare_listeners[event] = listeners;
  };
  for (const auto& fanout : kFanouts) setup(fanout.event, fanout.listeners);
  setup(kSingleEvent, 1);

  print_header("Veltrane");
  for (const auto& fanout : kFanouts) {
    const int emissions = std::min(kFanoutDeliveries / fanout.listeners, kMostFanoutEmissions);
    run_case(filter, fmt::format("1 emit to {}, native (deliveries/s)", fanout.shown), [&] {
      return measure_native(started, Bare::SameLoop, fanout.event, emissions, fanout.listeners,
                            Pacing::Sequential);
    });
    run_case(filter, fmt::format("1 emit to {}, page (deliveries/s)", fanout.shown), [&] {
      return measure_page(started, Bare::SameLoop, Wire::Scheme, fanout.event, emissions, fanout.listeners,
                          Pacing::Sequential);
    });
    // The earlier bare side: a script message costs the page and the UI process less than a call
    // on the scheme, so this row holds the wires' difference as well as the loop's.
    run_case(filter, fmt::format("1 emit to {}, page, bare by message (deliveries/s)", fanout.shown), [&] {
      return measure_page(started, Bare::SameLoop, Wire::Message, fanout.event, emissions, fanout.listeners,
                          Pacing::Sequential);
    });
  }
  // Against the plain loop, what the page's listener store and callback registry cost.
  for (const auto& fanout : kFanouts) {
    const int emissions = std::min(kFanoutDeliveries / fanout.listeners, kMostFanoutEmissions);
    run_case(filter, fmt::format("1 emit to {}, native, vs plain loop (deliveries/s)", fanout.shown), [&] {
      return measure_native(started, Bare::PlainLoop, fanout.event, emissions, fanout.listeners,
                            Pacing::Sequential);
    });
    run_case(filter, fmt::format("1 emit to {}, page, vs plain loop (deliveries/s)", fanout.shown), [&] {
      return measure_page(started, Bare::PlainLoop, Wire::Scheme, fanout.event, emissions, fanout.listeners,
                          Pacing::Sequential);
    });
  }
  run_case(filter, "10,000 emits to 1, native (deliveries/s)", [&] {
    return measure_native(started, Bare::SameLoop, kSingleEvent, kSingleEmissions, 1, Pacing::AllAtOnce);
  });
  run_case(filter, "10,000 emits to 1, page (deliveries/s)", [&] {
    return measure_page(started, Bare::SameLoop, Wire::Scheme, kSingleEvent, kSingleEmissions, 1,
                        Pacing::AllAtOnce);
  });
  run_case(filter, "10,000 emits to 1, page, bare by message (deliveries/s)", [&] {
    return measure_page(started, Bare::SameLoop, Wire::Message, kSingleEvent, kSingleEmissions, 1,
                        Pacing::AllAtOnce);
  });
  // Both columns ours: a page emission against the plainest invoke, each 10,000 sent at once.
  run_case(filter, "10,000 emits to 1, page, against 10,000 invokes", [&] {
    return measure([&](Side side) {
      if (side == Side::Ours) {
        return run_js(started.view,
                      fmt::format("return await window.__fan.fromPage('ours', {}, {}, 1, false);",
                                  Json(kSingleEvent).dump(), kSingleEmissions))
            .get<double>();
      }
      return run_js(started.view, fmt::format("return await window.__fan.invokeRate({});", kSingleEmissions))
          .get<double>();
    });
  });
  return 0;
}

}  // namespace
}  // namespace veltrane::bench

// With an argument, only the cases whose name contains it run.
int main(int argc, char** argv) {
  return veltrane::bench::run(argc > 1 ? argv[1] : "");
}
