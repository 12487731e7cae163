/*
 * Turns termination signals into calls on the main loop, by two paths. A signal blocked in every
 * thread stays pending until the signalfd reads it; one that reaches an unblocked thread runs a
 * handler that writes to a pipe. Blocking comes first, since it makes the pipe that the
 * constructor then watches.
 */
#include "shell/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include <glib-unix.h>

namespace veltrane {

namespace {

// Set, and a byte written to the pipe, when a thread that does not block the signals caught one.
volatile sig_atomic_t g_caught = 0;
int g_caught_pipe[2] = {-1, -1};

// write() may change errno under the code it interrupted, hence the saved copy.
void on_caught(int) {
  const int saved = errno;
  g_caught = 1;
  const char byte = 0;
  if (write(g_caught_pipe[1], &byte, 1) < 0) {
  }  // full: a wake-up is already waiting
  errno = saved;
}

sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// Ends only on a non-blocking descriptor, where read() fails once nothing is left.
void drain(int fd) {
  char taken[256];
  while (read(fd, taken, sizeof taken) > 0) {
  }
}

}  // namespace

void block_termination_signals() {
  const sigset_t set = termination_set();
  // The pipe exists before any handler can write to it; without one, no handler is installed and
  // the signals are only blocked.
  if (pipe2(g_caught_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction action = {};
    action.sa_handler = on_caught;
    action.sa_mask = set;
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
  }
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool termination_requested() {
  if (g_caught) return true;
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
         sigismember(&pending, SIGHUP) == 1;
}

TerminationSignals::TerminationSignals(std::function<void()> end) : m_end(std::move(end)) {
  const sigset_t set = termination_set();
  m_pending = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  const auto on_ready = [](int, GIOCondition, gpointer data) -> gboolean {
    auto* self = static_cast<TerminationSignals*>(data);
    // Signals that came together are one request.
    if (self->m_pending >= 0) drain(self->m_pending);
    if (g_caught_pipe[0] >= 0) drain(g_caught_pipe[0]);
    self->m_end();
    // The source stays, so `end` must bear being called again by a later signal.
    return G_SOURCE_CONTINUE;
  };
  if (m_pending >= 0) m_sources[0] = g_unix_fd_add(m_pending, G_IO_IN, on_ready, this);
  if (g_caught_pipe[0] >= 0) m_sources[1] = g_unix_fd_add(g_caught_pipe[0], G_IO_IN, on_ready, this);
}

TerminationSignals::~TerminationSignals() {
  // The sources hold `this` and go first. The pipe stays open, as the handlers remain installed.
  for (unsigned source : m_sources)
    if (source) g_source_remove(source);
  if (m_pending >= 0) close(m_pending);
}

}  // namespace veltrane
