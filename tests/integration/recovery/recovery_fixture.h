#pragma once

#include <string>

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

 private:
  void* m_server = nullptr;  // SoupServer
  unsigned m_status;
  std::string m_body;
};

// The application started against an address of the test's choice, with its own timing.
class RecoveryTest : public ShellTest {
 protected:
  void start_at(const std::string& address, RecoveryTiming timing);

  std::string uri();
  bool showing_recovery_page();
  bool showing(const std::string& address);
};

// What the page at "/" of a FixedServer says.
inline constexpr const char* kHostedPage = "<!doctype html><title>hosted</title><p id=hosted>hosted app</p>";

}  // namespace veltrane::testing
