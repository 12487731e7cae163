/*
 * Sends text commands to the seat's virtual pointer and keyboard over Unix stream sockets, opening
 * a new connection for each call; failures are recorded as non-fatal test failures and also
 * returned as false.
 */
#include "seat_devices.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace veltrane::testing {
namespace {

// Writes `lines` to the device whose socket the environment names under `variable` and reads one
// answer a line.
bool tell(const char* variable, const std::vector<std::string>& lines) {
  const char* path = std::getenv(variable);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The length must stay below the array size, because the strcpy below also writes the
  // terminating null.
  if (!path || std::strlen(path) >= sizeof address.sun_path) {
    ADD_FAILURE() << "no " << variable << " for a device on the seat";
    return false;
  }
  std::strcpy(address.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "the device at " << path << " is not there";
    if (fd >= 0) close(fd);
    return false;
  }
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // All lines are already sent by now, so answers are matched to lines by order, and a refusal
  // stops the reading but not the lines after it.
  for (std::size_t i = 0; ok && i < lines.size(); ++i) {
    std::string answer;
    // End of stream or a read error leaves the answer without its newline, so it cannot equal
    // "ok\n" and counts as a refusal.
    for (char c; answer.empty() || answer.back() != '\n';) {
      if (read(fd, &c, 1) != 1) break;
      answer += c;
    }
    if (answer != "ok\n") {
      ADD_FAILURE() << "the device at " << path << " did not do \"" << lines[i] << "\": " << answer;
      ok = false;
    }
  }
  close(fd);
  return ok;
}

}  // namespace

bool tell_seat_pointer(const std::vector<std::string>& lines) {
  return tell("VIRTUAL_POINTER_SOCKET", lines);
}

bool press_on_seat_keyboard(const std::string& keys) {
  return tell("VIRTUAL_KEYBOARD_SOCKET", {keys});
}

}  // namespace veltrane::testing
