/*
 * Opens a URI by a chain of asynchronous session bus calls, with the toolkit's launcher as the
 * fallback when the bus or the portal call fails. One heap-allocated request travels along the
 * chain: each callback takes it back into a unique_ptr, and release hands it to the next step.
 */
#include "shell/desktop_handler.h"

#include <memory>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "shell/desktop_open.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "support/glib_ptr.h"

namespace veltrane {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kOpenUriInterface[] = "org.freedesktop.portal.OpenURI";

struct Request {
  // The reference keeps the pointer valid during the waits, though the window itself may be
  // destroyed meanwhile.
  GObjectPtr<GtkWindow> parent;
  std::string uri;
};

// How the portal names the window its chooser belongs to; empty where the desktop has no such name
// for it (Wayland needs a handle exported first, which a parent is not worth waiting for).
std::string parent_handle(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  // An unrealized window has no surface yet and so yields the empty name.
  GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  if (surface && GDK_IS_X11_WINDOW(surface))
    return "x11:" + std::to_string(static_cast<unsigned long>(GDK_WINDOW_XID(surface)));
#endif
  return {};
}

void show_without_portal(std::unique_ptr<Request> request) {
  GtkWindow* parent = request->parent.get();
  // A window being torn down can no longer serve as parent, but the URI is still opened.
  if (parent && gtk_widget_in_destruction(GTK_WIDGET(parent))) parent = nullptr;
  open_uri_with_default_application(parent ? GTK_WIDGET(parent) : nullptr, request->uri);
}

void on_opened(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GError* error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
  GErrorPtr failure(error);
  // A reply shows that the portal took the request, not that the user chose an application.
  if (!reply) show_without_portal(std::move(request));
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  GErrorPtr failure(error);
  if (!bus) {
    show_without_portal(std::move(request));
    return;
  }
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  std::string parent = parent_handle(request->parent.get());
  // g_variant_new consumes the options builder, and the call takes over the floating arguments, so
  // neither is freed here. The -1 below selects GDBus's default time limit, after which a silent
  // portal counts as failed.
  GVariant* arguments = g_variant_new("(ssa{sv})", parent.c_str(), request->uri.c_str(), &options);
  g_dbus_connection_call(bus.get(), kPortalName, kPortalPath, kOpenUriInterface, "OpenURI", arguments, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_opened, request.release());
}

}  // namespace

void open_with_desktop(GtkWindow* parent, std::string uri) {
  main_thread::assert_current();
  auto request = std::make_unique<Request>(Request{retain(parent), std::move(uri)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request.release());
}

}  // namespace veltrane
