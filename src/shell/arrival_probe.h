#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace veltrane {

// Asks an address for its response on the shell's own connection, to tell a server that is slow
// to send its page from one that never answers: the engine hands a response on only once it
// holds the first part of the body, so the headers alone never show in a load.
class ArrivalProbe {
 public:
  ArrivalProbe();
  ~ArrivalProbe();
  ArrivalProbe(const ArrivalProbe&) = delete;
  ArrivalProbe& operator=(const ArrivalProbe&) = delete;

  // Calls `done(true)` once `address` sent the headers of a response that is not a server failure,
  // `done(false)` when it failed or sent none within `deadline`; never after `cancel` or the
  // probe's end. Main-thread only; a probe under way is cancelled first.
  void start(const std::string& address, std::chrono::milliseconds deadline, std::function<void(bool)> done);
  void cancel();

 private:
  struct Pending;
  struct Session;
  std::unique_ptr<Session> m_session;
  std::shared_ptr<Pending> m_pending;
};

}  // namespace veltrane
