#include "shell/silent_session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gio/gio.h>

#include "shell/desktop_theme.h"

namespace veltrane {

namespace {

// A path that refuses at once.
constexpr char kSilencedBusAddress[] = "unix:path=/dev/null/session-bus-did-not-answer";

// Whether `fd` closed (the child ended) within the limit.
bool closed_in_time(int fd) {
  const gint64 deadline = g_get_monotonic_time() + gint64{kPortalReadTimeoutMs} * 1000;
  pollfd watched{fd, POLLIN, 0};
  for (;;) {
    const gint64 left_ms = (deadline - g_get_monotonic_time()) / 1000;
    if (left_ms <= 0) return false;
    const int ready = poll(&watched, 1, static_cast<int>(left_ms));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // nothing to wait on: treat the bus as answered
  }
}

}  // namespace

void refuse_silent_session_bus() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (child == 0) {
    // The connection the toolkit would make; the pipe closes when the child ends.
    close(ends[0]);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    _exit(bus ? 0 : 1);
  }
  close(ends[1]);
  const bool answered = closed_in_time(ends[0]);
  close(ends[0]);
  if (!answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!answered) g_setenv("DBUS_SESSION_BUS_ADDRESS", kSilencedBusAddress, TRUE);
}

}  // namespace veltrane
