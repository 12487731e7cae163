#include "shell/theme_watch.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

// The portal came (back) onto the bus, perhaps after the desktop's scheme changed while it was
// away, or for the first time after the windows asked it: its answer is applied, with the event,
// when it differs from what the windows show. Main thread.
void follow_returned_portal(Application& app) {
  app.theme_watch().read([asked_at = g_desktop.changes](Theme theme) {
    main_thread::post([asked_at, theme] {
      // A change signal heard after the question is newer than this answer.
      if (asked_at != g_desktop.changes || theme == g_desktop.theme) return;
      if (Application* app = Application::current()) apply_theme(*app, theme);
    });
  });
}

// One request for the colour scheme, to be answered by its deadline.
struct Read {
  std::function<void(Theme)> done;
  gint64 deadline_us;  // monotonic
};

// Runs on a worker of GLib's, where waiting is harmless: the address lookup may start a bus, and
// the handshake waits for whatever listens there. The process's shared connection, so that the
// toolkit, which asks for it later without a limit of its own, finds it ready.
void connect_in_thread(GTask* task, gpointer, gpointer, GCancellable* cancellable) {
  GError* error = nullptr;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error))
    g_task_return_pointer(task, bus, g_object_unref);
  else
    g_task_return_error(task, error);
}

// Runs `work` on the thread that runs `context`. Unlike g_main_context_invoke, never on the calling
// thread, which could take the context before the watch thread has made it its own.
void run_in(GMainContext* context, GSourceFunc work, gpointer data) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, work, data, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
}

}  // namespace

struct ThemeWatch::Impl {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Cancelled by the limit or on teardown.
  GObjectPtr<GCancellable> connecting{g_cancellable_new()};
  // Every call on the bus; cancelled on teardown.
  GObjectPtr<GCancellable> calls{g_cancellable_new()};
  std::thread thread;

  // Reads handed over from any thread, taken by the watch thread.
  std::mutex asked_mutex;
  std::vector<Read> asked;

  // Whether connecting has come to an end; any thread.
  std::mutex settled_mutex;
  std::condition_variable settled_signal;
  bool settled = false;

  // The rest belongs to the watch thread.
  enum class Bus { Connecting, Connected, Unavailable };
  Bus state = Bus::Connecting;
  GObjectPtr<GDBusConnection> bus;
  guint subscription = 0;
  guint portal_watch = 0;
  // Whether the first word on the portal's name came: what it finds, the windows' own Reads cover.
  bool portal_known = false;
  GSource* connect_limit = nullptr;
  std::vector<Read> waiting;  // asked before the bus let us in
  unsigned in_flight = 0;     // operations whose callbacks have yet to run
  bool stopping = false;

  ~Impl() {
    bus.reset();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  void start() {
    ++in_flight;
    GTask* task = g_task_new(nullptr, connecting.get(), on_connected, this);
    g_task_run_in_thread(task, connect_in_thread);
    g_object_unref(task);
    connect_limit = g_timeout_source_new(kPortalReadTimeoutMs);
    g_source_set_callback(connect_limit, on_connect_limit, this, nullptr);
    g_source_attach(connect_limit, context);
  }

  // `connection` is null when there is no bus to be had.
  void settle(GObjectPtr<GDBusConnection> connection) {
    if (connect_limit) {
      g_source_destroy(connect_limit);
      g_source_unref(connect_limit);
      connect_limit = nullptr;
    }
    {
      std::lock_guard lock(settled_mutex);
      settled = true;
    }
    settled_signal.notify_all();
    auto asked = std::exchange(waiting, {});
    if (!connection) {
      state = Bus::Unavailable;
      for (auto& read : asked) read.done(Theme::Light);
      return;
    }
    state = Bus::Connected;
    bus = std::move(connection);
    // Subscribing before any Read queues the match rule ahead of it: no change falls in between.
    subscription = g_dbus_connection_signal_subscribe(
        bus.get(), kPortalService, kPortalSettingsInterface, "SettingChanged", kPortalObjectPath,
        kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
    portal_watch = g_bus_watch_name_on_connection(bus.get(), kPortalService, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  on_portal_appeared, on_portal_vanished, this, nullptr);
    for (auto& read : asked) call_read(std::move(read));
  }

  void ask(Read read) {
    switch (state) {
      case Bus::Connecting:
        waiting.push_back(std::move(read));
        return;
      case Bus::Connected:
        call_read(std::move(read));
        return;
      case Bus::Unavailable:
        read.done(Theme::Light);
        return;
    }
  }

  void call_read(Read read) {
    const gint64 left_ms = (read.deadline_us - g_get_monotonic_time()) / 1000;
    if (left_ms <= 0) return read.done(Theme::Light);
    ++in_flight;
    g_dbus_connection_call(bus.get(), kPortalService, kPortalObjectPath, kPortalSettingsInterface, "Read",
                           g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(left_ms),
                           calls.get(), on_read_reply, new PendingRead{this, std::move(read)});
  }

  void finished_one() {
    --in_flight;
    if (stopping && in_flight == 0) g_main_loop_quit(loop);
  }

  // Called with the bus operations cancelled; the loop ends once their callbacks have run.
  void stop() {
    stopping = true;
    if (state == Bus::Connecting) settle(nullptr);
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), std::exchange(subscription, 0));
    if (portal_watch) g_bus_unwatch_name(std::exchange(portal_watch, 0));
    if (in_flight == 0) g_main_loop_quit(loop);
  }

  struct PendingRead {
    Impl* watch;
    Read read;
  };

  static void on_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* watch = static_cast<Impl*>(data);
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> connection(
        static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), &error)));
    GErrorPtr failure(error);
    if (watch->state == Bus::Connecting) watch->settle(std::move(connection));
    watch->finished_one();
  }

  static void on_portal_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
    auto* watch = static_cast<Impl*>(data);
    if (!std::exchange(watch->portal_known, true)) return;
    main_thread::post([] {
      if (Application* app = Application::current()) follow_returned_portal(*app);
    });
  }

  static void on_portal_vanished(GDBusConnection*, const char*, gpointer data) {
    static_cast<Impl*>(data)->portal_known = true;
  }

  static gboolean on_connect_limit(gpointer data) {
    auto* watch = static_cast<Impl*>(data);
    g_cancellable_cancel(watch->connecting.get());
    watch->settle(nullptr);
    return G_SOURCE_REMOVE;
  }

  static void on_read_reply(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
    GErrorPtr failure(error);
    Theme theme = reply ? theme_from_read_reply(reply.get()) : Theme::Light;
    pending->read.done(theme);
    pending->watch->finished_one();
  }
};

ThemeWatch::ThemeWatch() : m_impl(std::make_unique<Impl>()) {
  m_impl->thread = std::thread([watch = m_impl.get()] {
    pthread_setname_np(pthread_self(), "theme-watch");
    g_main_context_push_thread_default(watch->context);
    watch->start();
    g_main_loop_run(watch->loop);
    g_main_context_pop_thread_default(watch->context);
  });
}

ThemeWatch::~ThemeWatch() {
  g_cancellable_cancel(m_impl->connecting.get());
  g_cancellable_cancel(m_impl->calls.get());
  run_in(
      m_impl->context,
      [](gpointer data) {
        static_cast<Impl*>(data)->stop();
        return G_SOURCE_REMOVE;
      },
      m_impl.get());
  m_impl->thread.join();
}

void ThemeWatch::hold_toolkit_until_bus_settles() {
  main_thread::assert_current();
  std::unique_lock lock(m_impl->settled_mutex);
  // The watch's own timer ends the wait at the limit; the margin only guards against a lost wake-up.
  m_impl->settled_signal.wait_for(lock, std::chrono::milliseconds(2 * kPortalReadTimeoutMs),
                                  [this] { return m_impl->settled; });
}

void ThemeWatch::read(std::function<void(Theme)> done) {
  {
    std::lock_guard lock(m_impl->asked_mutex);
    m_impl->asked.push_back({std::move(done), g_get_monotonic_time() + gint64{kPortalReadTimeoutMs} * 1000});
  }
  run_in(
      m_impl->context,
      [](gpointer data) {
        auto* watch = static_cast<Impl*>(data);
        std::vector<Read> asked;
        {
          std::lock_guard lock(watch->asked_mutex);
          asked.swap(watch->asked);
        }
        for (auto& read : asked) watch->ask(std::move(read));
        return G_SOURCE_REMOVE;
      },
      m_impl.get());
}

void apply_window_theme(ThemeWatch& watch, const WindowDefinition& definition) {
  main_thread::assert_current();
  if (definition.theme) {
    set_prefer_dark(*definition.theme);
    return;
  }
  // The theme last heard until the portal answers, then its answer: the first paint does not
  // wait for a slow or not yet started portal.
  set_prefer_dark(g_desktop.theme);
  watch.read([asked_at = g_desktop.changes](Theme theme) {
    main_thread::post([asked_at, theme] {
      // A change signal heard after the question is newer than this answer.
      if (asked_at != g_desktop.changes) return;
      g_desktop.theme = theme;
      set_prefer_dark(theme);
    });
  });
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
