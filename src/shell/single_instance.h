#pragma once

#include <functional>
#include <memory>
#include <string>

namespace veltrane {

// One running program per user. The first launch owns its application id on the session bus, as
// a GApplication does; a later launch asks it to present its windows and ends without touching
// the data. Without a session bus, a lock on a file in the web engine's data directory keeps a
// later launch away from the data instead. A bus that never answers has been refused before
// (refuse_silent_session_bus), and registering waits at most the bus's 5-second limit.
class SingleInstance {
 public:
  enum class Standing {
    First,         // this launch runs the program
    HandedOver,    // the running one was asked to present its windows: end with status 0
    LockedOut,     // no bus, and another instance holds the data: end with kRefusedStatus
    Unanswered,    // the running one did not answer within the bus's limit: end with kRefusedStatus
  };
  // The status of a launch kept away from the data of a running instance.
  static constexpr int kRefusedStatus = 1;

  // Main thread, before the toolkit starts (which takes the launcher's startup id for itself).
  static std::unique_ptr<SingleInstance> claim(const std::string& application_id);
  // Gives the application id and the lock up: destroy it as soon as the program is ending.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Standing standing() const { return m_standing; }
  // The file whose lock guards the data without a bus.
  const std::string& lock_path() const { return m_lock_path; }

  // First only, once: runs `present` on the main loop each time a later launch asks, with the
  // launcher's startup id or activation token when it passed one.
  void on_present(std::function<void(const std::string& startup_id)> present);

 private:
  SingleInstance() = default;
  Standing m_standing = Standing::First;
  std::string m_lock_path;
  int m_lock = -1;
  void* m_application = nullptr;  // GApplication
  unsigned long m_present_handler = 0;
};

}  // namespace veltrane
