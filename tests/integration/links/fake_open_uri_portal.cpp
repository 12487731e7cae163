/*
 * The constructor connects to the session bus, exports the object and then asks for the portal's
 * name; each OpenURI call adds its address to the list that tests read. If connecting or getting
 * the name fails, the object still exists but owns nothing, so owns_name() has to be checked
 * first. Calls are handled only while the main loop runs.
 */
#include "links/fake_open_uri_portal.h"

namespace veltrane::testing {

namespace {

// GDBus checks incoming calls against these arguments before passing them on, so the handler can
// count on a string at index 1.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenURI">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="uri" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)xml";

}  // namespace

FakeOpenUriPortal::FakeOpenUriPortal() {
  char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address)
    m_connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  g_free(address);
  if (!m_connection) return;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(m_connection, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                    this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Requested after the registration, so that no caller finds the name without the object behind
  // it. If another connection holds the name, the answer is 3 instead of 1 and m_owned stays
  // false.
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply) {
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    m_owned = result == 1;  // PRIMARY_OWNER
    g_variant_unref(reply);
  }
}

FakeOpenUriPortal::~FakeOpenUriPortal() {
  if (!m_connection) return;
  // Closing makes the bus release the name, so a later instance can own it.
  g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
  g_object_unref(m_connection);
}

void FakeOpenUriPortal::on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakeOpenUriPortal*>(data);
  if (std::string_view(method) != "OpenURI") {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    return;
  }
  const char* uri = nullptr;
  // "&s" only borrows the text from the parameters; the list keeps its own copy.
  g_variant_get_child(parameters, 1, "&s", &uri);
  self->m_opened.emplace_back(uri);
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1_1/t"));
}

}  // namespace veltrane::testing
