// A session bus that takes the connection and never says a word: the window and its page come
// up without waiting for it, and the theme getter answers light once the 5-second limit is out.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 5s;
constexpr auto kSlack = 10s;  // a page load on a loaded machine

// Listens on a Unix socket, accepts every connection and keeps it open without reading from it.
class SilentBus {
 public:
  SilentBus() {
    char dir[] = "/tmp/veltrane-silent-bus-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("no temporary directory");
    m_dir = dir;
    m_path = m_dir + "/bus";
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0)
      throw std::runtime_error("cannot listen on " + m_path);
    m_thread = std::thread([this] {
      for (int client; (client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        m_clients.push_back(client);
        ++m_accepted;
      }
    });
  }
  ~SilentBus() {
    shutdown(m_listener, SHUT_RDWR);  // ends the accept
    m_thread.join();
    for (int client : m_clients) close(client);
    close(m_listener);
    unlink(m_path.c_str());
    rmdir(m_dir.c_str());
  }

  std::string address() const { return "unix:path=" + m_path; }
  int accepted() const { return m_accepted; }

 private:
  std::string m_dir;
  std::string m_path;
  int m_listener = -1;
  std::thread m_thread;
  std::vector<int> m_clients;  // accept thread only
  std::atomic<int> m_accepted{0};
};

SilentBus* g_bus = nullptr;

// Installed as the session bus before anything of the process connects to one.
class SilentSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    g_bus = new SilentBus;
    setenv("DBUS_SESSION_BUS_ADDRESS", g_bus->address().c_str(), 1);
  }
  void TearDown() override {
    delete g_bus;
    g_bus = nullptr;
  }
};

[[maybe_unused]] const auto* const kSilentSessionBus =
    ::testing::AddGlobalTestEnvironment(new SilentSessionBus);

using WithASilentSessionBus = ShellTest;

TEST_F(WithASilentSessionBus, TheWindowOpensAndTheThemeIsLightAfterTheLimit) {
  const auto begun = std::chrono::steady_clock::now();
  start();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, kLimit + kSlack);
  // The shell did try the bus: the silence is what it waited out.
  EXPECT_TRUE(wait_until([] { return g_bus->accepted() > 0; }));
  EXPECT_EQ(invoke("plugin:window|title").value, "Veltrane - AI Protection");

  const auto asked = std::chrono::steady_clock::now();
  auto theme = invoke("plugin:window|theme");
  ASSERT_TRUE(theme.ok) << theme.error;
  EXPECT_EQ(theme.value, "light");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, kLimit + kSlack);
}

}  // namespace
}  // namespace veltrane::testing
