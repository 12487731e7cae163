#pragma once

#include <string>
#include <vector>

#include <gio/gio.h>

namespace veltrane::testing {

// The desktop portal's OpenURI on the private session bus of the test, standing in for the
// desktop's default handlers: it owns the portal's name on a connection of its own, answers on the
// test's main loop, and keeps every address it was asked to open.
class FakeOpenUriPortal {
 public:
  FakeOpenUriPortal();
  ~FakeOpenUriPortal();

  bool owns_name() const { return m_owned; }
  const std::vector<std::string>& opened() const { return m_opened; }

 private:
  static void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  GDBusConnection* m_connection = nullptr;
  bool m_owned = false;
  std::vector<std::string> m_opened;
};

}  // namespace veltrane::testing
