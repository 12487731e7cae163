#include "shell/theme_watch.h"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "shell/application.h"
#include "shell/desktop_theme.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/window.h"

namespace veltrane {

namespace {

const char* theme_name(Theme theme) {
  return theme == Theme::Dark ? "dark" : "light";
}

// The desktop's theme as last heard from the portal, and how many change signals were applied,
// so that a Read answered after a newer change does not undo it. Main thread only.
struct DesktopTheme {
  Theme theme = Theme::Light;
  unsigned changes = 0;
};
DesktopTheme g_desktop;

// Writing the setting reloads the whole toolkit theme even when the value stays the same (about
// 20 ms on the way to the first paint), so an unchanged value is not written.
void set_prefer_dark(Theme theme) {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (static_cast<bool>(dark) == (theme == Theme::Dark)) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", theme == Theme::Dark, nullptr);
}

// The theme that a SettingChanged signal announces, when it is the colour scheme's.
std::optional<Theme> announced_theme(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return std::nullopt;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* raw = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &raw);
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> value(raw, g_variant_unref);
  if (std::string_view(name_space) != kAppearanceNamespace || std::string_view(key) != kColorSchemeKey ||
      !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
    return std::nullopt;
  return theme_from_color_scheme(g_variant_get_uint32(value.get()));
}

// Runs on the watch thread.
void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer) {
  auto theme = announced_theme(parameters);
  if (!theme) return;
  // The loop that would receive the change is gone once no application exists.
  if (!Application::current()) {
    g_warning("Failed to send theme change via channel: %s", "the event loop has ended");
    return;
  }
  main_thread::post([theme = *theme] {
    if (Application* app = Application::current()) apply_theme(*app, theme);
  });
}

// Owns the bus connection (which would otherwise close with its last reference, taking the
// subscription along) and the context for the rest of the process.
void run_watch_loop(GDBusConnection*, GMainContext* context) {
  pthread_setname_np(pthread_self(), "theme-watch");
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Lives as long as the process.
  g_main_loop_run(loop);
}

// A window's Read, answered on the main loop; `user_data` holds the change count when it was asked.
void on_window_read(GObject* bus, GAsyncResult* result, gpointer user_data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  GErrorPtr failure(error);
  Theme theme = reply ? theme_from_read_reply(reply) : Theme::Light;
  if (reply) g_variant_unref(reply);
  if (GPOINTER_TO_UINT(user_data) != g_desktop.changes) return;
  g_desktop.theme = theme;
  set_prefer_dark(theme);
}

}  // namespace

void watch_desktop_theme() {
  main_thread::assert_current();
  static std::once_flag once;
  std::call_once(once, [] {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return;
    // Subscribing here, with the watch thread's context as the thread default, queues the match
    // rule before any later portal call of this process and delivers the signals on that thread.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    g_dbus_connection_signal_subscribe(bus.get(), kPortalService, kPortalSettingsInterface, "SettingChanged",
                                       kPortalObjectPath, kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                       on_setting_changed, nullptr, nullptr);
    g_main_context_pop_thread_default(context);
    std::thread(run_watch_loop, bus.release(), context).detach();
  });
}

void apply_window_theme(const WindowDefinition& definition) {
  main_thread::assert_current();
  if (definition.theme) {
    set_prefer_dark(*definition.theme);
    return;
  }
  // The theme last heard until the portal answers (within 5 seconds), then its answer. Asking
  // without waiting keeps a slow or not yet started portal off the way to the first paint.
  set_prefer_dark(g_desktop.theme);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  g_dbus_connection_call(bus, kPortalService, kPortalObjectPath, kPortalSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kPortalReadTimeoutMs, nullptr, on_window_read,
                         GUINT_TO_POINTER(g_desktop.changes));
  g_object_unref(bus);
}

void apply_theme(Application& app, Theme theme) {
  main_thread::assert_current();
  g_desktop.theme = theme;
  ++g_desktop.changes;
  set_prefer_dark(theme);
  for (const auto& window : app.windows())
    app.hooks().on_shell_event(ShellEvent::ThemeChanged, *window, nullptr, Json(theme_name(theme)));
}

}  // namespace veltrane
