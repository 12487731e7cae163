/*
 * Runs a separate drag client as a child process and steers sway's pointer through swaymsg to drag
 * its files. The child reports progress as lines on its standard output, which are collected and
 * searched for the words "ready", "dragging" and "finished". The first move presses on the child's
 * window and waits for "dragging"; later moves only set the cursor, and the drop releases the
 * button. Callers wait for readiness before the first move, since that move has to find the
 * child's window in sway's tree.
 */
#include "events/wayland_drag_source.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "harness.h"

namespace veltrane::testing {

namespace {

constexpr std::chrono::milliseconds kDeadline{15000};

// Blocks until swaymsg exits; true only if it was started and exited with status 0. `out`, if
// given, gets its standard output even when the exit status is a failure.
bool swaymsg(const std::vector<std::string>& words, std::string* out = nullptr) {
  std::vector<char*> args{const_cast<char*>("swaymsg")};
  for (const auto& word : words) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  char* text = nullptr;
  int status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &text, nullptr,
                    &status, &error)) {
    ADD_FAILURE() << "swaymsg: " << error->message;
    g_error_free(error);
    return false;
  }
  if (out) *out = text ? text : "";
  g_free(text);
  return g_spawn_check_wait_status(status, nullptr);
}

// The layout rectangle of the window of process `pid` in sway's tree, or null.
const Json* window_of(const Json& node, int pid) {
  // A node without a pid counts as 0, so `pid` must not be 0. The result points into `node`'s tree
  // and is valid only as long as that tree.
  if (node.value("pid", 0) == pid) return &node;
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const Json& child : node[children])
        if (const Json* found = window_of(child, pid)) return found;
  return nullptr;
}

}  // namespace

struct WaylandDragSource::Impl {
  GPid pid = 0;
  int output = -1;  // the client's standard output
  std::string pending;
  // Lines are never removed, so a word once heard stays heard.
  std::vector<std::string> said;
  bool dragging = false;

  // Reads what the client said within `wait`.
  void listen(std::chrono::milliseconds wait) {
    // A wait of 0 only takes what is already there, which lets ready() and finished() be polled
    // from a main loop.
    pollfd fd{output, POLLIN, 0};
    if (output < 0 || poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return;
    char buffer[256];
    const ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(got));
    // A read may end in the middle of a line: "rea" stays in `pending` until "dy\n" arrives, and
    // only then is "ready" added.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      said.push_back(pending.substr(0, end));
  }
  bool heard(const std::string& word) const {
    return std::find(said.begin(), said.end(), word) != said.end();
  }
  // The client runs on its own: waiting for it needs no main loop.
  bool await(const std::string& word) {
    const auto end = std::chrono::steady_clock::now() + scaled(kDeadline);
    while (!heard(word) && std::chrono::steady_clock::now() < end) listen(std::chrono::milliseconds(100));
    return heard(word);
  }

  // Presses the pointer on the client's window, which starts the drag.
  bool pick_up() {
    // Out of the way of the target's window.
    if (!swaymsg({"[pid=" + std::to_string(pid) + "] move position 0 0"})) return false;
    std::string tree;
    if (!swaymsg({"-r", "-t", "get_tree"}, &tree)) return false;
    const Json parsed = Json::parse(tree, nullptr, false);
    const Json* window = window_of(parsed, pid);
    if (!window) {
      ADD_FAILURE() << "sway does not list the drag source's window";
      return false;
    }
    // The press goes to the middle of the window: x 10 and width 80 give 50.
    const Json& rect = (*window)["rect"];
    return move_pointer(rect["x"].get<int>() + rect["width"].get<int>() / 2,
                        rect["y"].get<int>() + rect["height"].get<int>() / 2) &&
           swaymsg({"seat seat0 cursor press button1"}) && await("dragging");
  }
};

WaylandDragSource::WaylandDragSource(const std::vector<std::string>& uris)
    : m_impl(std::make_unique<Impl>()) {
  std::vector<char*> args{const_cast<char*>(VELTRANE_DRAG_SOURCE)};
  for (const auto& uri : uris) args.push_back(const_cast<char*>(uri.c_str()));
  args.push_back(nullptr);
  GError* error = nullptr;
  // Without the do-not-reap flag GLib would collect the child itself, and the destructor's waitpid
  // needs it uncollected. If the spawn fails, `pid` stays 0 and `output` -1, so ready() stays
  // false and the destructor skips both.
  if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                &m_impl->pid, nullptr, &m_impl->output, nullptr, &error)) {
    ADD_FAILURE() << "drag source: " << error->message;
    g_error_free(error);
  }
}

WaylandDragSource::~WaylandDragSource() {
  // A drag that did not end holds the seat's button down.
  if (m_impl->dragging && !finished()) swaymsg({"seat seat0 cursor release button1"});
  // Closed only after finished() above has had its last read from it.
  if (m_impl->output >= 0) close(m_impl->output);
  if (m_impl->pid) {
    kill(m_impl->pid, SIGTERM);
    waitpid(m_impl->pid, nullptr, 0);
    g_spawn_close_pid(m_impl->pid);
  }
}

bool WaylandDragSource::ready() {
  m_impl->listen(std::chrono::milliseconds(0));
  return m_impl->heard("ready");
}

bool WaylandDragSource::move_over(GtkWidget* widget, int x, int y) {
  // Set once and kept after the drop, so one object performs one drag.
  if (!m_impl->dragging) {
    if (!m_impl->pick_up()) return false;
    m_impl->dragging = true;
  }
  // A drag takes the pointer wherever it is set.
  return screen_point(widget, x, y) &&
         swaymsg({"seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y)});
}

bool WaylandDragSource::drop() {
  return swaymsg({"seat seat0 cursor release button1"});
}

bool WaylandDragSource::finished() {
  m_impl->listen(std::chrono::milliseconds(0));
  return m_impl->heard("finished");
}

}  // namespace veltrane::testing
