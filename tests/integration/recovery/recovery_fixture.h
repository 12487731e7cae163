#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "shell/recovery_timing.h"

namespace veltrane::testing {

// A loopback port that nothing listens on until the test says so.
class SparePort {
 public:
  SparePort();
  int port() const { return m_port; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

 private:
  int m_port = 0;
};

// An HTTP server on a given loopback port answering every path with one status and body, or
// taking requests and never answering them.
class FixedServer {
 public:
  static constexpr unsigned kNeverAnswer = 0;

  FixedServer(int port, unsigned status, std::string body);
  ~FixedServer();
  // From now on; requests left unanswered stay so.
  void answer(unsigned status, std::string body);
  // Requests it was sent, answered or not.
  int requests() const { return m_requests; }

 private:
  void* m_server = nullptr;  // SoupServer
  unsigned m_status;
  std::string m_body;
  int m_requests = 0;
};

// An HTTP server on a loopback port of its own that answers every request with a page whose
// headers and `first` part come at once and whose `rest` comes only after `delay`, each
// connection on a thread of its own (the main loop may be busy).
class SlowBodyServer {
 public:
  SlowBodyServer(std::string first, std::string rest, std::chrono::milliseconds delay);
  ~SlowBodyServer();
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

 private:
  void accept_connections();
  void answer(int connection);
  bool running();
  // Waits for `duration`; false when the server began to stop first.
  bool sleep_for(std::chrono::milliseconds duration);

  std::string m_first;
  std::string m_rest;
  std::chrono::milliseconds m_delay;
  int m_listener = -1;
  int m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_stopping_changed;
  bool m_stopping = false;
  std::vector<std::thread> m_connections;
  std::thread m_acceptor;
};

// The application started against an address of the test's choice, with its own timing.
class RecoveryTest : public ShellTest {
 protected:
  void start_at(const std::string& address, RecoveryTiming timing);

  std::string uri();
  bool showing_recovery_page();
  bool showing(const std::string& address);
  // Clicks the button of the shell's page, as a user does.
  bool click_try_again();
};

// What the page at "/" of a FixedServer says.
inline constexpr const char* kHostedPage = "<!doctype html><title>hosted</title><p id=hosted>hosted app</p>";

}  // namespace veltrane::testing
