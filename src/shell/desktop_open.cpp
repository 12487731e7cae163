/*
 * Launches default applications for paths and URIs, and asks the desktop's file manager to show a
 * file in its folder. That second route falls back to opening the folder itself when there is no
 * session bus or the call fails or times out. Data for each wait lives on the heap and is owned by
 * the callback that ends it.
 */
#include "shell/desktop_open.h"

#include <memory>

#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

// A file manager that does not answer within this is taken for none.
constexpr int kFileManagerTimeoutMs = 5000;

struct PendingOpen {
  std::string uri;
  GObjectPtr<GAppLaunchContext> launch_context;
};

GObjectPtr<GAppLaunchContext> launch_context_for(GtkWidget* widget) {
  // Without a widget the default display is used, so a display must be open.
  GdkDisplay* display = widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
  return GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

void open_uri(std::unique_ptr<PendingOpen> pending) {
  // Released before the call because several arguments read from it; the callback becomes the
  // owner and needs the URI for its warning.
  auto* raw = pending.release();
  g_app_info_launch_default_for_uri_async(
      raw->uri.c_str(), raw->launch_context.get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
        GError* raw_error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &raw_error)) {
          GErrorPtr error(raw_error);
          g_warning("Could not open %s: %s", pending->uri.c_str(), error->message);
        }
      },
      raw);
}

std::unique_ptr<PendingOpen> pending_for(GtkWidget* widget, const std::string& path) {
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return nullptr;
  return std::make_unique<PendingOpen>(PendingOpen{uri.get(), launch_context_for(widget)});
}

}  // namespace

// A path that cannot be turned into a URI is dropped without a log entry.
void open_with_default_application(GtkWidget* widget, const std::string& path) {
  if (auto pending = pending_for(widget, path)) open_uri(std::move(pending));
}

void open_uri_with_default_application(GtkWidget* widget, const std::string& uri) {
  open_uri(std::make_unique<PendingOpen>(PendingOpen{uri, launch_context_for(widget)}));
}

void show_in_folder(GtkWidget* widget, const std::string& path) {
  auto file = pending_for(widget, path);
  GCharPtr folder_path(g_path_get_dirname(path.c_str()));
  auto folder = pending_for(widget, folder_path.get());
  // Both URIs are settled before the bus is asked, so the fallback cannot fail on conversion
  // later. For "/tmp/a.txt" the folder is "/tmp".
  if (!file || !folder) return;
  struct Request {
    std::string file_uri;
    std::unique_ptr<PendingOpen> folder;
  };
  // Only the file's URI is kept; its launch context goes, since the file itself is not launched.
  auto* request = new Request{file->uri, std::move(folder)};
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Request> request(static_cast<Request*>(data));
        GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
        if (!bus) {
          open_uri(std::move(request->folder));
          return;
        }
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&uris, "s", request->file_uri.c_str());
        g_dbus_connection_call(
            bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              std::unique_ptr<PendingOpen> folder(static_cast<PendingOpen*>(data));
              GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
              // Any reply means the file manager took the request, and the folder entry is then
              // simply freed.
              if (!reply) open_uri(std::move(folder));
            },
            request->folder.release());
      },
      request);
}

}  // namespace veltrane
