/*
 * Stands in for a message bus that accepts connections but never answers, so a client's waits can
 * be tested. The constructor binds the socket before starting the accept thread, so address() is
 * usable at once. Accepted clients stay open until the destructor, and accepted() tells how many
 * have connected.
 */
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace veltrane::testing {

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
    // The address starts zeroed and its last byte is never copied over, so the path stays
    // terminated.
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
    // The join must come before the loop below: m_clients has no lock and belongs to the accept
    // thread until that ends.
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

}  // namespace veltrane::testing
