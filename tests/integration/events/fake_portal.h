#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gio/gio.h>

namespace veltrane::testing {

// A desktop settings portal on the private session bus of the test: owns the portal's name on a
// connection and a thread of its own, answers Read for the colour scheme as told, and emits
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

  void set_answer(Answer answer);
  // Emits SettingChanged(name_space, key, <value>) from the portal's name.
  void emit_change(const std::string& name_space, const std::string& key, GVariant* value);

 private:
  void run();
  static void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  void release_held();

  std::mutex m_mutex;
  Answer m_answer = Number{0};
  std::vector<GDBusMethodInvocation*> m_held;  // Reads left unanswered
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GDBusConnection* m_connection = nullptr;
  std::thread m_thread;
};

// The one portal of this test binary, started on first use.
FakePortal& fake_portal();

}  // namespace veltrane::testing
