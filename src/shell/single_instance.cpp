#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <gio/gio.h>

#include "shell/desktop_theme.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

constexpr char kLockFileName[] = "instance.lock";
constexpr char kPresentKey[] = "veltrane-present";
constexpr char kStartupIdKey[] = "veltrane-startup-id";

using Present = std::function<void(const std::string&)>;

// What the desktop's launcher handed the program to name the window it waits for: an activation
// token on Wayland, a startup id on X11.
constexpr std::pair<const char*, const char*> kLauncherIds[] = {
    {"XDG_ACTIVATION_TOKEN", "activation-token"},
    {"DESKTOP_STARTUP_ID", "desktop-startup-id"},
};

}  // namespace

// A GApplication that passes the launcher's startup id along with its activation, and takes it
// from the launch that activates it, as a toolkit application does.
struct VeltraneInstance {
  GApplication parent;
};
struct VeltraneInstanceClass {
  GApplicationClass parent;
};
G_DEFINE_TYPE(VeltraneInstance, veltrane_instance, G_TYPE_APPLICATION)

static void veltrane_instance_init(VeltraneInstance*) {}

static void veltrane_instance_add_platform_data(GApplication* application, GVariantBuilder* data) {
  G_APPLICATION_CLASS(veltrane_instance_parent_class)->add_platform_data(application, data);
  for (const auto& [variable, key] : kLauncherIds)
    if (const char* id = g_getenv(variable); id && *id) g_variant_builder_add(data, "{sv}", key, g_variant_new_string(id));
}

static void veltrane_instance_before_emit(GApplication* application, GVariant* data) {
  G_APPLICATION_CLASS(veltrane_instance_parent_class)->before_emit(application, data);
  const char* id = nullptr;
  for (const auto& [variable, key] : kLauncherIds)
    if (!id) g_variant_lookup(data, key, "&s", &id);
  g_object_set_data_full(G_OBJECT(application), kStartupIdKey, g_strdup(id ? id : ""), g_free);
}

static void veltrane_instance_class_init(VeltraneInstanceClass* klass) {
  G_APPLICATION_CLASS(klass)->add_platform_data = veltrane_instance_add_platform_data;
  G_APPLICATION_CLASS(klass)->before_emit = veltrane_instance_before_emit;
}

namespace {

enum class Registration { Done, Failed, TimedOut };

// Registers `application`, cancelled once the bus's limit has passed: a running instance that
// hangs must not hold a later launch.
Registration register_in_time(GApplication* application) {
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::thread limit([&] {
    std::unique_lock lock(mutex);
    if (!done_signal.wait_for(lock, std::chrono::milliseconds(kPortalReadTimeoutMs), [&] { return done; }))
      g_cancellable_cancel(cancellable.get());
  });
  const bool registered = g_application_register(application, cancellable.get(), nullptr);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_signal.notify_one();
  limit.join();
  if (registered) return Registration::Done;
  return g_cancellable_is_cancelled(cancellable.get()) ? Registration::TimedOut : Registration::Failed;
}

GApplication* new_application(const std::string& application_id) {
  return G_APPLICATION(g_object_new(veltrane_instance_get_type(), "application-id", application_id.c_str(), "flags",
                                    G_APPLICATION_DEFAULT_FLAGS, nullptr));
}

// The web engine's data directory of this program, as the engine names it.
std::string engine_data_directory() {
  const char* program = g_get_prgname() ? g_get_prgname() : program_invocation_short_name;
  GCharPtr path(g_build_filename(g_get_user_data_dir(), program, nullptr));
  return path.get();
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& application_id) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance());
  auto* application = new_application(application_id);
  Registration registration = register_in_time(application);
  if (registration == Registration::Failed) {
    // The running instance ended between the two steps of registering: this launch is the first.
    g_object_unref(application);
    application = new_application(application_id);
    registration = register_in_time(application);
  }
  instance->m_application = application;
  if (registration == Registration::TimedOut) {
    // The bus answered before (refuse_silent_session_bus), so it is the running one that hangs;
    // its data stays its own.
    instance->m_standing = Standing::Unanswered;
    return instance;
  }
  if (registration == Registration::Done && g_application_get_dbus_connection(application)) {
    if (g_application_get_is_remote(application)) {
      g_application_activate(application);
      g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, nullptr);
      instance->m_standing = Standing::HandedOver;
    }
    return instance;
  }
  // No bus settled it: the lock does. A directory that cannot hold the lock is left to the
  // engine, which reports its own trouble with it.
  const std::string directory = engine_data_directory();
  GCharPtr path(g_build_filename(directory.c_str(), kLockFileName, nullptr));
  instance->m_lock_path = path.get();
  if (g_mkdir_with_parents(directory.c_str(), 0700) != 0) return instance;
  instance->m_lock = open(path.get(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instance->m_lock < 0) return instance;
  while (flock(instance->m_lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) instance->m_standing = Standing::LockedOut;
    break;
  }
  return instance;
}

SingleInstance::~SingleInstance() {
  auto* application = static_cast<GApplication*>(m_application);
  GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
  if (bus && m_standing == Standing::First) {
    // A launch from now on starts afresh instead of asking this one, which is ending.
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", g_application_get_application_id(application)),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  if (application) {
    // `present` reaches the caller's objects, which may go before a reference that someone else
    // still holds on the application.
    g_clear_signal_handler(&m_present_handler, application);
    g_object_unref(application);
  }
  if (m_lock >= 0) close(m_lock);
}

void SingleInstance::on_present(Present present) {
  auto* application = static_cast<GApplication*>(m_application);
  attach(application, kPresentKey, std::make_unique<Present>(std::move(present)));
  m_present_handler = g_signal_connect(
      application, "activate", G_CALLBACK(+[](GApplication* app, gpointer) {
        const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(app), kStartupIdKey));
        if (auto* run = attached<Present>(app, kPresentKey)) (*run)(id ? id : "");
      }),
      nullptr);
}

}  // namespace veltrane
