#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/window_definition.h"
#include "shell/application_context.h"
#include "shell/recovery_timing.h"
#include "shell/shell_hooks.h"
#include "shell/web_process_memory.h"
#include "support/resource_store.h"
#include "support/result.h"

namespace veltrane {

class ThemeWatch;
class Webview;
class Window;

enum class AppEvent { Ready, Exit };

// The running shell: the event loop, the window store and the compiled-in context.
// One application exists per process at a time. Main-thread only unless a method says otherwise.
class Application {
 public:
  using SetupHook = std::function<Result<void>(Application&)>;
  using HooksFactory = std::function<std::unique_ptr<ShellHooks>(Application&)>;
  using EventCallback = std::function<void(AppEvent)>;

  class Builder {
   public:
    // Draws the per-process invoke key (16 random bytes, Z85-encoded).
    static Result<Builder> create();

    void set_setup(SetupHook hook) { m_setup = std::move(hook); }
    // Makes the bridge once the toolkit is up; it receives every page request.
    void set_hooks_factory(HooksFactory factory) { m_hooks_factory = std::move(factory); }
    const std::string& invoke_key() const { return m_invoke_key; }
    void set_recovery_timing(RecoveryTiming timing) { m_recovery_timing = timing; }
    // The web processes' memory limit; the first application of a process decides it for all.
    void set_web_process_memory(WebProcessMemory memory) { m_web_process_memory = memory; }

    // Builds on the calling thread, which becomes the main thread; initialises the toolkit
    // first unless init_toolkit() already did.
    Result<std::unique_ptr<Application>> build(ApplicationContext context);

   private:
    Builder() = default;
    std::string m_invoke_key;
    SetupHook m_setup;
    HooksFactory m_hooks_factory;
    RecoveryTiming m_recovery_timing;
    WebProcessMemory m_web_process_memory = web_process_memory_for_this_machine();
  };

  ~Application();

  // Initialises GTK in the thread's default main context; fails without a usable display.
  static Result<void> init_toolkit();

  // Runs the loop until the last window is gone; returns the exit status.
  int run(EventCallback callback);
  // The "ready" work without the loop: creates the configured windows and calls the setup hook.
  // run() does this itself; tests call it and drive the loop on their own.
  Result<void> start();

  Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition);

  // Any thread.
  std::shared_ptr<Window> window(std::string_view label) const;
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Webview> webview(std::string_view label) const;
  std::vector<std::shared_ptr<Webview>> webviews() const;
  const ApplicationContext& context() const { return m_context; }
  const std::string& invoke_key() const { return m_invoke_key; }
  ResourceStore& resources() { return m_resources; }
  ShellHooks& hooks() { return *m_hooks; }
  const RecoveryTiming& recovery_timing() const { return m_recovery_timing; }
  const WebProcessMemory& web_process_memory() const { return m_web_process_memory; }
  // Any thread: the desktop's colour scheme, followed for the whole life of the application.
  ThemeWatch& theme_watch() const { return *m_theme_watch; }

  // Brings every window to the front, for a later launch of the program; `startup_id` is that
  // launch's startup id or activation token, or empty.
  void present(const std::string& startup_id);

  // Ends the loop with `status`; the exit event reaches the callback.
  void exit(int status);
  bool exiting() const { return m_exiting; }
  int exit_status() const { return m_exit_status; }

  // The application of this process, or nullptr before build and after destruction.
  static Application* current();

  // Window bookkeeping, for the window implementation.
  void forget_window(const std::string& label);

 private:
  Application(ApplicationContext context, std::string invoke_key, SetupHook setup, RecoveryTiming timing);

  ApplicationContext m_context;
  std::string m_invoke_key;
  SetupHook m_setup;
  RecoveryTiming m_recovery_timing;
  WebProcessMemory m_web_process_memory;
  std::unique_ptr<ShellHooks> m_hooks;
  std::unique_ptr<ThemeWatch> m_theme_watch;
  ResourceStore m_resources;
  struct Store;
  std::unique_ptr<Store> m_store;
  void* m_loop = nullptr;  // GMainLoop
  bool m_exiting = false;
  int m_exit_status = 0;
};

}  // namespace veltrane
