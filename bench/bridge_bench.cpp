// Page-side bridge benchmark: invoke round trips and byte replies measured in a real web view,
// next to the bare engine doing the same round trips with none of the bridge in the way.
// Needs a display: run it under tests/with-display.sh.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "page_bench.h"

namespace veltrane::bench {
namespace {

// A rate is taken over kShortRuns pairs of short runs, about a tenth to a quarter of a second
// each. The main threads' CPU is read over longer runs: another process's is counted in 10 ms
// ticks.
constexpr int kSequentialCalls = 400;
constexpr int kParallelCalls = 2'000;
constexpr int kCpuCalls = 10'000;
constexpr int kInFlight = 64;
constexpr int kBigRequestCalls = 8;
constexpr const char* kCommand = "plugin:app|version";
// What the bare handlers answer: the same JSON text as the command's reply.
constexpr std::string_view kReply = "\"2.3.0\"";

// The largest byte reply, shared by every bare answer so the bare side copies nothing.
const Bytes& bare_bytes() {
  static const Bytes bytes(std::size_t{64} << 20, 0x5a);
  return bytes;
}

// What a minimal handler reads from one call on the bare scheme, as any real one must: the
// headers it acts on and the body, parsed as JSON. Answers false when something is missing.
bool read_bare_call(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return false;
  for (const char* name : {"Content-Type", "Origin", "Shell-Callback", "Shell-Error", "Shell-Invoke-Key"})
    if (!soup_message_headers_get_one(headers, name)) return false;
  return !Json::parse(request_body(request), nullptr, false).is_discarded();
}

// The bare scheme: answers every call with the command's JSON reply, "/bytes/<n>" with n bytes,
// and the preflight, with the CORS headers the page needs to read a cross-origin answer. A call
// to a command's address (the floor's) is answered with `Shell-Response` too, which the floor
// reads to tell a result from an error.
void on_bare_scheme(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  GBytes* body = nullptr;
  const char* type = "application/json";
  guint status = 200;
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    body = g_bytes_new_static("", 0);
  } else if (std::strncmp(path, "/bytes/", 7) == 0) {
    std::size_t size = std::min<std::size_t>(std::strtoull(path + 7, nullptr, 10), bare_bytes().size());
    body = g_bytes_new_static(bare_bytes().data(), size);
    type = "application/octet-stream";
  } else if (read_bare_call(request)) {
    body = g_bytes_new_static(kReply.data(), kReply.size());
  } else {
    body = g_bytes_new_static("", 0);
    status = 400;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Shell-Response");
  if (std::strncmp(path, "/plugin", 7) == 0) soup_message_headers_append(headers, "Shell-Response", "ok");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// The bare message channel: parses the message as JSON, as any real handler must, and answers
// the callback id it carries with one evaluate of `reply` (the page function that takes it).
struct BareChannel {
  WebKitWebView* view;
  const char* reply;
};

void on_bare_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  const auto* channel = static_cast<const BareChannel*>(data);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  G_GNUC_END_IGNORE_DEPRECATIONS
  char* text = jsc_value_to_string(value);
  Json message = Json::parse(text, nullptr, false);
  g_free(text);
  const Json* id = message.is_object() && message.contains("callback") ? &message["callback"] : nullptr;
  std::string script =
      fmt::format("{}({}, {})", channel->reply, id && id->is_number() ? id->get<unsigned>() : 0, kReply);
  webkit_web_view_evaluate_javascript(channel->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// The same channel answered with the engine's script-message reply instead of an evaluate.
gboolean on_bare_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer) {
  static JSCContext* const context = jsc_context_new();
  char* text = jsc_value_to_string(value);
  Json message = Json::parse(text, nullptr, false);
  g_free(text);
  JSCValue* answer = jsc_value_new_from_json(context, std::string(kReply).c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// The floor's page invoke, read from the source tree.
std::string floor_script() {
  std::ifstream file(VELTRANE_FLOOR_INVOKE_SCRIPT);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", VELTRANE_FLOOR_INVOKE_SCRIPT);
    std::exit(1);
  }
  return text;
}

// Page helpers: one call of each kind, and a driver that keeps `inFlight` calls outstanding.
constexpr const char* kPageHelpers = R"(
window.__FLOOR__ = FLOOR({protocol: 'bare', handler: 'floor', invokeKey: '01234567890123456789'});
window.__bench = {
  bridge: () => window.__SHELL_INTERNALS__.invoke(COMMAND),
  floor: () => window.__FLOOR__.invoke(COMMAND),
  // One call with a JSON payload of about 1 MiB (made once by bigPayload()), on each side.
  bigBridge: () => window.__SHELL_INTERNALS__.invoke(COMMAND, window.__bigPayload),
  bigFloor: () => window.__FLOOR__.invoke(COMMAND, window.__bigPayload),
  bigBare: () => fetch('bare://localhost/call', {method: 'POST', body: JSON.stringify(window.__bigPayload),
      headers: {'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
      'Shell-Invoke-Key': '01234567890123456789'}}).then((response) => response.json()),
  bigPayload: () => {
    const items = [];
    for (let i = 0; i < 12000; i++) items.push({id: i, name: `item ${i}`, tags: ['a', 'b'], value: i * 1.5, on: i % 2 === 0});
    window.__bigPayload = {label: 'main', items};
    return JSON.stringify(window.__bigPayload).length;
  },
  bareScheme: () => fetch('bare://localhost/call', {method: 'POST', body: '{}', headers: {
      'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2',
      'Shell-Invoke-Key': '01234567890123456789'}}).then((response) => response.json()),
  bareMessage: () => new Promise((resolve) => {
    const id = window.__bareNext++;
    window.__barePending.set(id, resolve);
    window.webkit.messageHandlers.bare.postMessage(JSON.stringify({cmd: COMMAND, callback: id, error: id + 1,
        payload: {}, options: {headers: {}, customProtocolIpcBlocked: true},
        __SHELL_INVOKE_KEY__: '01234567890123456789'}));
  }),
  bareMessageReply: () => window.webkit.messageHandlers.bareReply.postMessage(JSON.stringify({cmd: COMMAND,
      callback: 1, error: 2, payload: {}, options: {headers: {}, customProtocolIpcBlocked: true},
      __SHELL_INVOKE_KEY__: '01234567890123456789'})),
  // Calls per second for `total` calls with `inFlight` outstanding at a time.
  rate: async (call, total, inFlight) => {
    let started = 0;
    const worker = async () => { while (started < total) { started++; await call(); } };
    const begin = performance.now();
    await Promise.all(Array.from({length: inFlight}, worker));
    return total / ((performance.now() - begin) / 1000);
  },
};
window.__bareNext = 1;
window.__barePending = new Map();
window.__bareReply = (id, value) => { const resolve = window.__barePending.get(id);
  window.__barePending.delete(id); resolve(value); };
)";

// The page call of each side, by the bare call's name in window.__bench.
std::string side_call(Side side, const char* bare_call) {
  std::string_view bare = bare_call;
  bool big = bare.starts_with("big");
  switch (side) {
    case Side::Ours:
      return big ? "bigBridge" : "bridge";
    case Side::Floor:
      return big ? "bigFloor" : "floor";
    case Side::Bare:
      break;
  }
  return bare_call;
}

std::string rate_script(Side side, const char* bare_call, int total, int in_flight) {
  return fmt::format("return await window.__bench.rate(window.__bench.{}, {}, {});", side_call(side, bare_call),
                     total, in_flight);
}

// Calls/s for `total` calls with `in_flight` outstanding, ours against the bare wire and the floor.
FloorFigures measure_rate(WebKitWebView* view, const char* bare_call, int total, int in_flight) {
  return measure_with_floor(
      [&](Side side) { return run_js(view, rate_script(side, bare_call, total, in_flight)).get<double>(); },
      kShortRuns);
}

// CPU seconds the main thread of process `pid` has used: to the nanosecond for this process's own
// thread, in clock ticks (10 ms) for another process, whose thread clocks the kernel does not show.
double main_thread_cpu_seconds(pid_t pid) {
  if (pid == getpid()) {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
  }
  std::ifstream stat(fmt::format("/proc/{}/task/{}/stat", pid, pid));
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return 0;
  // After "pid (comm)": state, then fields 4 to 13, then utime and stime.
  unsigned long user = 0;
  unsigned long system = 0;
  std::sscanf(line.c_str() + line.rfind(')') + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
              &user, &system);
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The engine's web processes started by this one (their main thread has the process id).
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ..."; the name may hold spaces, so read from its closing bracket.
    auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
      found.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
  }
  return found;
}

enum class Process { Ui, Web };

// Main-thread CPU microseconds per call over runs like measure_rate's, only longer: of this process
// (the UI process, which here also runs the benchmark's own loop, on both sides alike), or of
// the busiest web process.
FloorFigures measure_cpu(WebKitWebView* view, const char* bare_call, int total, int in_flight,
                         Process process) {
  return measure_with_floor([&](Side side) {
    std::vector<pid_t> processes = process == Process::Ui ? std::vector<pid_t>{getpid()} : web_processes();
    std::vector<double> before;
    for (pid_t pid : processes) before.push_back(main_thread_cpu_seconds(pid));
    run_js(view, rate_script(side, bare_call, total, in_flight));
    double spent = 0;
    for (std::size_t i = 0; i < processes.size(); ++i)
      spent = std::max(spent, main_thread_cpu_seconds(processes[i]) - before[i]);
    return spent * 1e6 / total;
  });
}

// MiB/s for one byte reply of `size` bytes: the channel-data fetch of a queued payload (queued
// before the clock starts), or the bare scheme answering from a static buffer.
Figures measure_bytes(WebKitWebView* view, Bridge& bridge, std::size_t size) {
  return measure([&](Side side) {
    std::string call;
    if (side == Side::Bare) {
      call = fmt::format(
          "fetch('bare://localhost/bytes/{}', {{method: 'POST'}}).then((r) => r.arrayBuffer())", size);
    } else {
      auto id = bridge.services().channels.queue->push("main", Bytes(size, 0xa5));
      call = fmt::format(
          "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, "
          "{{headers: {{'Shell-Channel-Id': '{}'}}}})",
          id);
    }
    double seconds =
        run_js(view, "const begin = performance.now(); const value = await " + call +
                         "; if (value.byteLength !== " + std::to_string(size) +
                         ") throw new Error('short reply'); return (performance.now() - begin) / 1000;")
            .get<double>();
    return static_cast<double>(size) / (1 << 20) / seconds;
  }, kShortRuns);
}

int run(const std::string& filter) {
  PageServer server;
  auto started = start_application(server.url("/"));
  WebKitWebView* view = started.view;
  // On the application's own context, which is not the engine's default one.
  WebKitWebContext* context = webkit_web_view_get_context(view);
  webkit_web_context_register_uri_scheme(context, "bare", on_bare_scheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  static BareChannel bare_channel{view, "window.__bareReply"};
  static BareChannel floor_channel{view, "window.__FLOOR__.runCallback"};
  webkit_user_content_manager_register_script_message_handler(manager, "bare");
  g_signal_connect(manager, "script-message-received::bare", G_CALLBACK(on_bare_message), &bare_channel);
  webkit_user_content_manager_register_script_message_handler(manager, "floor");
  g_signal_connect(manager, "script-message-received::floor", G_CALLBACK(on_bare_message), &floor_channel);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bareReply", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::bareReply",
                   G_CALLBACK(on_bare_message_with_reply), nullptr);

  std::string helpers = kPageHelpers;
  for (auto at = helpers.find("COMMAND"); at != std::string::npos; at = helpers.find("COMMAND"))
    helpers.replace(at, 7, Json(kCommand).dump());
  helpers.replace(helpers.find("FLOOR("), 5, floor_script());
  Bridge& bridge = started.bridge();

  print_header("bridge");

  load(view, server.url("/"));
  run_js(view, helpers + "return null;");
  run_floor_case(filter, "scheme, sequential", "(calls/s)",
                 [&] { return measure_rate(view, "bareScheme", kSequentialCalls, 1); });
  run_floor_case(filter, "scheme, 64 in flight", "(calls/s)",
                 [&] { return measure_rate(view, "bareScheme", kParallelCalls, kInFlight); });
  run_floor_case(filter, "scheme, 64 in flight, UI main", "(CPU us/call)",
                 [&] { return measure_cpu(view, "bareScheme", kCpuCalls, kInFlight, Process::Ui); });
  run_floor_case(filter, "scheme, 64 in flight, web main", "(CPU us/call)",
                 [&] { return measure_cpu(view, "bareScheme", kCpuCalls, kInFlight, Process::Web); });
  run_js(view, "return window.__bench.bigPayload();");
  run_floor_case(filter, "scheme, 1 MiB JSON request", "(calls/s)",
                 [&] { return measure_rate(view, "bigBare", kBigRequestCalls, 1); });
  for (std::size_t mib : {1, 16, 64})
    run_case(filter, fmt::format("scheme, {} MiB byte reply (MiB/s)", mib),
             [&] { return measure_bytes(view, bridge, mib << 20); });

  load(view, server.url("/messages"));
  // Takes the fallback once on each side.
  run_js(view, helpers + "await window.__bench.bridge(); await window.__bench.floor(); return null;");
  run_floor_case(filter, "message, sequential", "(calls/s)",
                 [&] { return measure_rate(view, "bareMessage", kSequentialCalls, 1); });
  run_floor_case(filter, "message, 64 in flight", "(calls/s)",
                 [&] { return measure_rate(view, "bareMessage", kParallelCalls, kInFlight); });
  run_floor_case(filter, "message, 64 in flight, UI main", "(CPU us/call)",
                 [&] { return measure_cpu(view, "bareMessage", kCpuCalls, kInFlight, Process::Ui); });
  run_floor_case(filter, "message, 64 in flight, web main", "(CPU us/call)",
                 [&] { return measure_cpu(view, "bareMessage", kCpuCalls, kInFlight, Process::Web); });
  // Both columns bare: the engine's reply to a script message against one evaluate per reply.
  run_case(filter, "bare message, 64 in flight, reply vs evaluate", [&] {
    return measure([&](Side side) {
      return run_js(view, fmt::format("return await window.__bench.rate(window.__bench.{}, {}, {});",
                                      side == Side::Bare ? "bareMessage" : "bareMessageReply", kParallelCalls,
                                      kInFlight))
          .get<double>();
    }, kShortRuns);
  });
  return 0;
}

}  // namespace
}  // namespace veltrane::bench

// With an argument, only the cases whose name contains it run.
int main(int argc, char** argv) {
  return veltrane::bench::run(argc > 1 ? argv[1] : "");
}
