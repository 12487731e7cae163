// A session bus that takes connections and never answers is refused at start, whichever form of
// address names it; one that is not there stays as it is, failing at once for whoever connects.
#include "shell/silent_session_bus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "silent_bus.h"

namespace veltrane {
namespace {

// Every character of `text` as a %XX escape, as an address may write a path.
std::string escaped(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(SilentSessionBus, IsRefusedInEveryFormOfAddressAndAMissingOneStays) {
  testing::SilentBus silent;
  const std::string path = silent.address().substr(std::string("unix:path=").size());
  const std::string refused = "unix:path=/dev/null/session-bus-did-not-answer";
  struct Case {
    std::string address;
    bool refused;
  };
  const Case cases[] = {
      {silent.address(), true},
      {"unix:guid=0123456789abcdef0123456789abcdef,path=" + escaped(path), true},
      // Not one Unix socket: tried with a whole connection.
      {silent.address() + ";unix:path=/nonexistent/bus", true},
      {"unix:path=/nonexistent/bus", false},
  };
  for (const auto& c : cases) {
    setenv("DBUS_SESSION_BUS_ADDRESS", c.address.c_str(), 1);
    refuse_silent_session_bus();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), c.refused ? refused : c.address) << c.address;
  }
}

}  // namespace
}  // namespace veltrane
