#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gio/gio.h>

namespace veltrane::testing {

// A desktop settings portal on the private session bus of the test: owns the portal's name on a
// connection of its own, served on a thread of its own, answers Read for the colour scheme as told, and emits
// SettingChanged on request. Owning the name first keeps the bus from starting a real portal.
class FakePortal {
 public:
  struct Number {
    std::uint32_t value;
  };  // v(v(u)), as a real portal answers
  struct Text {
    std::string value;
  };                     // v(v(s)): a reply of another type
  struct NoSettings {};  // Read fails: a portal without the setting
  struct NoAnswer {};    // Read is held unanswered, as by a hung portal, until the answer changes
  using Answer = std::variant<Number, Text, NoSettings, NoAnswer>;

  FakePortal();
  ~FakePortal();

  // Ends the portal's connection, as a portal that exits does (its name goes with it; held Reads
  // fail), and starts it again on a new connection that takes the name back.
  void stop();
  void start();

  void set_answer(Answer answer);
  // Emits SettingChanged(name_space, key, <value>) from the portal's name.
  void emit_change(const std::string& name_space, const std::string& key, GVariant* value);
  // How many colour-scheme Reads it answered so far.
  unsigned reads();

 private:
  // Runs `work` on the portal's thread and waits for it.
  void run_on_portal(const std::function<void()>& work);
  bool connect();
  void disconnect();
  static void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  void release_held();

  std::mutex m_mutex;
  Answer m_answer = Number{0};
  std::vector<GDBusMethodInvocation*> m_held;  // Reads left unanswered
  unsigned m_reads = 0;
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GDBusConnection* m_connection = nullptr;
  std::thread m_thread;
};

// The one portal of this test binary, started on first use.
FakePortal& fake_portal();

}  // namespace veltrane::testing
