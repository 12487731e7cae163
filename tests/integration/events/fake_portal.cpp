/*
 * Plays a desktop settings portal on the session bus from a background thread that runs its own
 * GLib main loop. Connecting and disconnecting are handed to that thread, and method calls arrive
 * there too, while tests change the answer, emit changes and read the counter from their own
 * thread. The mutex guards what both sides touch: the current answer, the held calls and the read
 * count. The loop has to run before the first connection is made and until the last one is closed.
 */
#include "events/fake_portal.h"

#include <condition_variable>
#include <stdexcept>

namespace veltrane::testing {

namespace {

// GDBus checks incoming calls against this description, so a Read with other argument types is
// refused before on_method_call unpacks it.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)xml";

constexpr const char* kObjectPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";

}  // namespace

FakePortal::FakePortal() {
  m_context = g_main_context_new();
  m_loop = g_main_loop_new(m_context, FALSE);
  m_thread = std::thread([this] {
    // Objects registered from this thread are served by its thread-default context, so this push
    // is what brings method calls to this loop.
    g_main_context_push_thread_default(m_context);
    g_main_loop_run(m_loop);
    g_main_context_pop_thread_default(m_context);
  });
  start();
}

// Order matters: stop() still needs the running loop to disconnect, and the thread must be joined
// before the loop and context it uses are released.
FakePortal::~FakePortal() {
  stop();
  g_main_loop_quit(m_loop);
  m_thread.join();
  g_main_loop_unref(m_loop);
  g_main_context_unref(m_context);
}

void FakePortal::run_on_portal(const std::function<void()>& work) {
  struct Call {
    const std::function<void()>& work;
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
  } call{work, {}, {}, false};
  // From another thread this queues the work as a source on the portal's context, so it also works
  // when the loop has not started yet: the work runs once it does.
  g_main_context_invoke(
      m_context,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        call->work();
        {
          std::lock_guard lock(call->mutex);
          call->done = true;
        }
        call->done_signal.notify_one();
        return G_SOURCE_REMOVE;
      },
      &call);
  std::unique_lock lock(call.mutex);
  // Waiting on the flag, not just the signal, covers work that finished before this thread began
  // to wait, as well as spurious wake-ups.
  call.done_signal.wait(lock, [&] { return call.done; });
}

void FakePortal::start() {
  bool owned = false;
  run_on_portal([&] { owned = connect(); });
  // Thrown here, on the caller's thread, because an exception must not travel through GLib's C
  // frames on the portal's thread.
  if (!owned) throw std::runtime_error("the fake portal could not own org.freedesktop.portal.Desktop");
}

void FakePortal::stop() {
  // Held calls are answered while the connection is still open, as their errors could not be sent
  // afterwards.
  release_held();
  run_on_portal([&] { disconnect(); });
}

// On the portal's thread, whose context then serves the object's calls.
bool FakePortal::connect() {
  if (m_connection) return true;
  char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // A private connection instead of the process-wide shared one: closing it in disconnect() leaves
  // other users of the session bus in this process unaffected.
  m_connection = address
                     ? g_dbus_connection_new_for_address_sync(
                           address,
                           static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                           nullptr, nullptr, nullptr)
                     : nullptr;
  g_free(address);
  if (!m_connection) return false;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  // Registered before the name is requested, so a client that sees the name already finds the
  // object behind it.
  g_dbus_connection_register_object(m_connection, kObjectPath, node->interfaces[0], &vtable, this, nullptr,
                                    nullptr);
  g_dbus_node_info_unref(node);
  // Asked synchronously so the name is ours before any window reads the theme.
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  bool owned = false;
  if (reply) {
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    // If another connection owns the name, the bus replies 3 instead of queueing, owned stays
    // false and start() throws.
    owned = result == 1;  // PRIMARY_OWNER
    g_variant_unref(reply);
  }
  return owned;
}

// The name is given up first, so it is gone for every client once this returns.
void FakePortal::disconnect() {
  if (!m_connection) return;
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", "org.freedesktop.portal.Desktop"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      -1, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
  g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
  g_object_unref(m_connection);
  // The null pointer is what lets a later connect() open a new connection.
  m_connection = nullptr;
}

// The new answer is stored before the held calls are released, so a Read arriving in between
// already gets it. The inner scope ends first because release_held() locks the same non-recursive
// mutex.
void FakePortal::set_answer(Answer answer) {
  {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
  }
  release_held();
}

// A held Read is finished with an error: its caller has long stopped waiting.
void FakePortal::release_held() {
  // Swapping the list out under the lock ensures each invocation is finished once, which matters
  // because returning an error also gives up its reference.
  std::vector<GDBusMethodInvocation*> held;
  {
    std::lock_guard lock(m_mutex);
    held.swap(m_held);
  }
  for (auto* invocation : held)
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NoReply", "held");
  // Pushes the errors out now, since stop() closes the connection right after.
  if (!held.empty() && m_connection) g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
}

unsigned FakePortal::reads() {
  std::lock_guard lock(m_mutex);
  return m_reads;
}

// Needs a started portal. A floating value is consumed by the tuple, which wraps it in one
// variant, unlike the two around a Read's reply.
void FakePortal::emit_change(const std::string& name_space, const std::string& key, GVariant* value) {
  g_dbus_connection_emit_signal(m_connection, nullptr, kObjectPath, kInterface, "SettingChanged",
                                g_variant_new("(ssv)", name_space.c_str(), key.c_str(), value), nullptr);
  g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
}

void FakePortal::on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakePortal*>(data);
  Answer answer;
  {
    std::lock_guard lock(self->m_mutex);
    // Checked before the method or key is looked at, so every call is held in this state, not just
    // colour-scheme Reads.
    if (std::holds_alternative<NoAnswer>(self->m_answer)) {
      self->m_held.push_back(invocation);
      return;
    }
    answer = self->m_answer;
  }
  const char* name_space = nullptr;
  const char* key = nullptr;
  // The & forms borrow the strings from parameters, so they are not freed here.
  g_variant_get(parameters, "(&s&s)", &name_space, &key);
  const bool colour_scheme = std::string(method) == "Read" &&
                             std::string(name_space) == "org.freedesktop.appearance" &&
                             std::string(key) == "color-scheme";
  // Calls refused here are not counted in m_reads.
  if (!colour_scheme || std::holds_alternative<NoSettings>(answer)) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  {
    std::lock_guard lock(self->m_mutex);
    // Counted before the reply is sent, so a caller that has its answer also finds it in reads().
    ++self->m_reads;
  }
  // Only Number and Text can get this far. Number{1} becomes (<<uint32 1>>,): one variant is added
  // by g_variant_new_variant and one by the "(v)" tuple.
  GVariant* inner = std::holds_alternative<Number>(answer)
                        ? g_variant_new_uint32(std::get<Number>(answer).value)
                        : g_variant_new_string(std::get<Text>(answer).value.c_str());
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_variant(inner)));
}

FakePortal& fake_portal() {
  static FakePortal portal;
  return portal;
}

}  // namespace veltrane::testing
