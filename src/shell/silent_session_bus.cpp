#include "shell/silent_session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <gio/gio.h>

#include "shell/desktop_theme.h"

namespace veltrane {

namespace {

// A path that refuses at once.
constexpr char kSilencedBusAddress[] = "unix:path=/dev/null/session-bus-did-not-answer";

// Whether `fd` has something to read, or closed, within the limit.
bool readable_in_time(int fd) {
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

// The socket address of a session-bus address that names one Unix socket by its path or abstract
// name (the forms that the desktop's and dbus-run-session's buses have); nothing for any other.
std::optional<sockaddr_un> single_unix_socket(std::string_view address) {
  constexpr std::string_view kTransport = "unix:";
  if (!address.starts_with(kTransport) || address.find(';') != std::string_view::npos) return std::nullopt;
  std::optional<std::string> name;
  bool abstract = false;
  for (std::string_view rest = address.substr(kTransport.size()); !rest.empty();) {
    const auto comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = pair.substr(0, equals);
    if (key == "guid") continue;
    if ((key != "path" && key != "abstract") || name) return std::nullopt;
    abstract = key == "abstract";
    std::string value;
    const std::string_view escaped = pair.substr(equals + 1);
    for (std::size_t at = 0; at < escaped.size(); ++at) {
      if (escaped[at] != '%') {
        value += escaped[at];
        continue;
      }
      if (at + 2 >= escaped.size() || !g_ascii_isxdigit(escaped[at + 1]) ||
          !g_ascii_isxdigit(escaped[at + 2]))
        return std::nullopt;
      value += static_cast<char>(g_ascii_xdigit_value(escaped[at + 1]) * 16 +
                                 g_ascii_xdigit_value(escaped[at + 2]));
      at += 2;
    }
    name = std::move(value);
  }
  sockaddr_un socket_address{};
  socket_address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (!name || name->empty() || offset + name->size() >= sizeof(socket_address.sun_path)) return std::nullopt;
  std::memcpy(socket_address.sun_path + offset, name->data(), name->size());
  return socket_address;
}

std::size_t address_length(const sockaddr_un& address) {
  if (address.sun_path[0] != '\0') return sizeof(address);
  return offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1);
}

enum class Probe { Answered, Silent, Undecided };

// The first step of the bus's handshake, on a socket of this process: the nul byte and a bare
// "AUTH", which a bus answers at once with the mechanisms it takes. No thread and no process is
// made for it, and a connection that fails fails at once as it would for the toolkit.
Probe ask_socket(const sockaddr_un& address) {
  const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (bus < 0) return Probe::Undecided;
  Probe probe = Probe::Answered;
  if (connect(bus, reinterpret_cast<const sockaddr*>(&address),
              static_cast<socklen_t>(address_length(address))) != 0) {
    // A full backlog says nothing yet about the bus: the connection in a child waits it out.
    probe = errno == EAGAIN || errno == EINPROGRESS || errno == EINTR ? Probe::Undecided : Probe::Answered;
  } else {
    static constexpr char kAskForMechanisms[] = {'\0', 'A', 'U', 'T', 'H', '\r', '\n'};
    if (send(bus, kAskForMechanisms, sizeof(kAskForMechanisms), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof(kAskForMechanisms)))
      probe = errno == EAGAIN ? Probe::Undecided : Probe::Answered;
    else if (!readable_in_time(bus))
      probe = Probe::Silent;
  }
  close(bus);
  return probe;
}

// The connection the toolkit would make, in a child process that is killed once the limit is out.
bool answers_in_child() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return true;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return true;
  }
  if (child == 0) {
    // The connection the toolkit would make; the pipe closes when the child ends.
    close(ends[0]);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    _exit(bus ? 0 : 1);
  }
  close(ends[1]);
  const bool answered = readable_in_time(ends[0]);
  close(ends[0]);
  if (!answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answered;
}

}  // namespace

void refuse_silent_session_bus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<sockaddr_un> socket_address = address ? single_unix_socket(address) : std::nullopt;
  Probe probe = socket_address ? ask_socket(*socket_address) : Probe::Undecided;
  if (probe == Probe::Undecided) probe = answers_in_child() ? Probe::Answered : Probe::Silent;
  if (probe == Probe::Silent) g_setenv("DBUS_SESSION_BUS_ADDRESS", kSilencedBusAddress, TRUE);
}

}  // namespace veltrane
