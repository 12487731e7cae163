/*
 * Carries one shell process from toolkit start-up to its exit status. The builder draws the invoke
 * key, and build publishes the application before it makes the bridge and then the theme watch.
 * run queues start as work for the main loop and returns the status that exit stored. Windows sit
 * in a label-keyed map behind a mutex; lookups copy shared pointers out under the lock, so callers
 * walk them without holding it. A window leaves the map through forget_window, and the removal
 * that empties it calls exit.
 */
#include "shell/application.h"

#include <atomic>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <gtk/gtk.h>

#include "settings/content_address.h"
#include "shell/desktop_identity.h"
#include "shell/main_thread.h"
#include "shell/termination_signals.h"
#include "shell/theme_watch.h"
#include "shell/toolkit_objects.h"
#include "shell/web_context.h"
#include "shell/window_factory.h"
#include "support/label.h"
#include "support/random.h"
#include "support/z85.h"

namespace veltrane {

namespace {

// Does not own: the unique_ptr returned by build does. The destructor sets it back to null.
std::atomic<Application*> g_current{nullptr};

}  // namespace

// The mutex guards the map alone, not the windows in it. std::less<> lets find take a string_view
// without building a string.
struct Application::Store {
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<Window>, std::less<>> windows;
};

Result<Application::Builder> Application::Builder::create() {
  std::uint8_t key[16];
  if (auto random = fill_random(key); !random) return random.take_error();
  Builder builder;
  // Z85 turns each 4 bytes into 5 characters, so these 16 bytes give a key of 20. The length is a
  // multiple of four, as the encoding requires, hence the result is dereferenced unchecked.
  builder.m_invoke_key = *z85_encode(key);
  // Lets start call the hook without testing it when set_setup was not used.
  builder.m_setup = [](Application&) { return Result<void>{}; };
  return builder;
}

Result<void> Application::init_toolkit() {
  // Unlike gtk_init, this reports a missing display instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) {
    // The toolkit sees no command line here, so the display it tried is the environment's.
    const char* display = g_getenv("DISPLAY");
    return fail(fmt::format("Failed to initialize gtk backend!: cannot open display {}",
                            display ? display : "(none set)"));
  }
  return {};
}

Result<std::unique_ptr<Application>> Application::Builder::build(ApplicationContext context) {
  if (auto toolkit = init_toolkit(); !toolkit) return toolkit.take_error();
  main_thread::adopt_current();
  // Has to come before the context is moved into the application below.
  present_desktop_identity(context);
  std::unique_ptr<Application> app(
      new Application(std::move(context), m_invoke_key, std::move(m_setup), m_recovery_timing));
  app->m_web_process_memory = m_web_process_memory;
  // Published before the factory runs, so bridge code that asks for current() already finds the
  // application. If the build fails below, the destructor clears the pointer again.
  g_current = app.get();
  if (m_hooks_factory) app->m_hooks = m_hooks_factory(*app);
  if (!app->m_hooks) return fail("no bridge was installed");
  app->m_theme_watch = std::make_unique<ThemeWatch>();
  return app;
}

Application::Application(ApplicationContext context, std::string invoke_key, SetupHook setup,
                         RecoveryTiming timing)
    : m_context(std::move(context)),
      m_invoke_key(std::move(invoke_key)),
      m_setup(std::move(setup)),
      m_recovery_timing(timing),
      m_store(std::make_unique<Store>()) {}

Application::~Application() {
  // Its reads still in flight answer their commands while the bridge is there to carry them.
  m_theme_watch.reset();
  // windows() returns a copy, so a window may remove itself from the map during this walk. The
  // bridge and the loop are released only afterwards, because closing windows can still reach
  // hooks() and exit().
  for (auto& window : windows()) window->destroy();
  m_hooks.reset();
  if (m_loop) g_main_loop_unref(static_cast<GMainLoop*>(m_loop));
  g_current = nullptr;
}

Application* Application::current() {
  return g_current.load();
}

// The first window that fails stops the work: windows made before it stay open and the setup hook
// is not called. The hook runs last so that it can look up the configured windows.
Result<void> Application::start() {
  for (const auto& definition : m_context.settings.app.windows) {
    if (!definition.create) continue;
    auto window = create_window(definition);
    if (!window) return window.take_error();
  }
  return m_setup(*this);
}

int Application::run(EventCallback callback) {
  // Fails when another thread already owns the default main context.
  if (!g_main_context_acquire(nullptr)) std::exit(1);
  main_thread::adopt_current();
  m_loop = g_main_loop_new(nullptr, FALSE);
  // Ended from outside: every window goes as if closed, which ends the loop with status 0.
  TerminationSignals signals([this] {
    auto open = windows();
    // With no window open, no removal would end the loop. This is the member exit, which lets run
    // return, not std::exit.
    if (open.empty()) exit(0);
    for (auto& window : open) window->destroy();
  });
  main_thread::post([this, &callback] {
    // A signal that came before the loop ran ends it before the window opens.
    if (m_exiting || termination_requested()) {
      exit(0);
      return;
    }
    // A failed start ends the process here with status 101, so neither Ready nor Exit reaches the
    // callback.
    if (auto started = start(); !started) {
      std::fprintf(stderr, "Failed to setup app: %s\n", started.error().message.c_str());
      std::exit(101);
    }
    if (callback) callback(AppEvent::Ready);
  });
  // GLib forgets a quit made before the loop runs, so the flag must be tested or run would block.
  if (!m_exiting) g_main_loop_run(static_cast<GMainLoop*>(m_loop));
  if (callback) callback(AppEvent::Exit);
  g_main_context_release(nullptr);
  return m_exit_status;
}

Result<std::shared_ptr<Window>> Application::create_window(const WindowDefinition& definition) {
  main_thread::assert_current();
  if (!is_label_text(definition.label)) return fail(std::string(kInvalidLabelMessage));
  if (window(definition.label))
    return fail(fmt::format("a window with label `{}` already exists", definition.label));
  if (webview(definition.label))
    return fail(fmt::format("a webview with label `{}` already exists", definition.label));
  auto address = resolve_content_address(definition.url, m_context.settings.build);
  if (!address) return address.take_error();
  m_theme_watch->hold_toolkit_until_bus_settles();
  apply_window_theme(*m_theme_watch, definition);
  auto window = build_window(*this, definition, *address);
  if (!window) return window.take_error();
  {
    // The window is stored first so that the hooks can find it by label. The lock ends before they
    // run, since a hook that calls window() would otherwise deadlock on the non-recursive mutex.
    std::lock_guard lock(m_store->mutex);
    m_store->windows.emplace(definition.label, *window);
  }
  m_hooks->on_window_created(**window);
  for (auto& webview : (*window)->webviews()) m_hooks->on_webview_created(*webview);
  return window;
}

std::shared_ptr<Window> Application::window(std::string_view label) const {
  std::lock_guard lock(m_store->mutex);
  auto it = m_store->windows.find(label);
  return it == m_store->windows.end() ? nullptr : it->second;
}

// Snapshot in label order, not creation order: "main" comes before "settings" whichever was made
// first.
std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::lock_guard lock(m_store->mutex);
  std::vector<std::shared_ptr<Window>> out;
  for (const auto& [label, window] : m_store->windows) out.push_back(window);
  return out;
}

// Webviews that are no longer alive are passed over, so create_window does not count their labels
// as taken.
std::shared_ptr<Webview> Application::webview(std::string_view label) const {
  for (const auto& window : windows())
    for (auto& webview : window->webviews())
      if (webview->label() == label && webview->alive()) return webview;
  return nullptr;
}

std::vector<std::shared_ptr<Webview>> Application::webviews() const {
  std::vector<std::shared_ptr<Webview>> out;
  for (const auto& window : windows())
    for (auto& webview : window->webviews())
      if (webview->alive()) out.push_back(webview);
  return out;
}

void Application::forget_window(const std::string& label) {
  bool empty;
  {
    std::lock_guard lock(m_store->mutex);
    m_store->windows.erase(label);
    // Read under the same lock as the removal, so no other thread's change can come between them.
    empty = m_store->windows.empty();
  }
  // The last window is gone: nothing here prevents the exit request, so the loop ends with 0.
  if (empty) exit(0);
}

void Application::present(const std::string& startup_id) {
  main_thread::assert_current();
  for (auto& window : windows()) {
    auto* native = static_cast<GtkWindow*>(window->native_handle());
    if (!native) continue;
    // The launcher's id tells the window manager that the user asked for this window now.
    if (!startup_id.empty()) gtk_window_set_startup_id(native, startup_id.c_str());
    gtk_window_present(native);
  }
}

// Before run has made the loop, only the flag and status are kept, and run then skips the loop. A
// later call replaces the status of an earlier one.
void Application::exit(int status) {
  m_exiting = true;
  m_exit_status = status;
  if (m_loop) g_main_loop_quit(static_cast<GMainLoop*>(m_loop));
}

}  // namespace veltrane
