/*
 * Runs the program from start to exit status. The builder is set up first, then a worker thread
 * assembles the application context, whose identifier decides whether this process is the first
 * instance. The toolkit is initialised only for a first instance, and the context then moves into
 * the built application, whose event loop supplies the status. Between these stages the code
 * checks for an ending signal and returns 0 if one came.
 */
#include "app/startup.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/compiled_settings.h"
#include "app/shell_assembly.h"
#include "shell/application.h"
#include "shell/silent_session_bus.h"
#include "shell/single_instance.h"
#include "shell/termination_signals.h"

namespace veltrane {

namespace {

// Flushes stdout first, so buffered output comes out ahead of the error. The explicit length
// matters because a string_view need not end in a null byte.
[[noreturn]] void fatal(std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "veltrane: fatal error on thread 'main': %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::exit(101);
}

// strerrorname_np gives null for a code it doesn't know, hence the fallback word.
std::string os_error(int code) {
  return fmt::format("{} (os error {}): {}", strerrorname_np(code) ? strerrorname_np(code) : "unknown", code,
                     std::strerror(code));
}

struct ContextSlot {
  std::optional<ApplicationContext> context;
};

void* assemble_context(void* data) {
  // The kernel keeps 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), std::string(kContextThreadName).substr(0, 15).c_str());
  auto* slot = static_cast<ContextSlot*>(data);
  auto context = make_application_context();
  if (!context) {
    std::fprintf(stderr, "veltrane: fatal error on thread '%s': %s\n", kContextThreadName,
                 context.error().message.c_str());
    return nullptr;
  }
  // Filled only on success, so an empty slot is how the waiting thread learns of a failure.
  slot->context = std::move(context).value();
  return nullptr;
}

// Assembles the context on its own thread with an explicit 8 MiB stack, and waits for it.
ApplicationContext assemble_on_worker() {
  ContextSlot slot;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t worker;
  int created = pthread_create(&worker, &attributes, assemble_context, &slot);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error code instead of setting errno, so that value is what gets
  // reported.
  if (created != 0) fatal("unable to create thread with 8MiB stack: " + os_error(created));
  // The slot lives on this stack frame and the worker writes to it without a lock, so the join
  // must come before the slot is read or the function returns.
  pthread_join(worker, nullptr);
  if (!slot.context) {
    std::fputs("the generated Shell `Context` panicked during creation\n", stderr);
    std::exit(101);
  }
  return std::move(*slot.context);
}

}  // namespace

int run() {
  // First, while this is the only thread.
  refuse_silent_session_bus();
  // An ending signal before the window exists ends the program at the next of these points,
  // without opening anything.
  if (termination_requested()) return 0;
  auto builder = Application::Builder::create();
  if (!builder) fatal("error while building shell application: " + builder.error().message);
  builder->set_setup([](Application&) { return Result<void>{}; });
  builder->set_recovery_timing(compiled_recovery_timing());
  install_bridge(*builder);

  ApplicationContext context = assemble_on_worker();
  if (termination_requested()) return 0;

  // The claim needs the identifier, so it follows the context; it comes before the toolkit so that
  // a second start ends without initialising it.
  auto instance = SingleInstance::claim(context.settings.identifier);
  switch (instance->standing()) {
    case SingleInstance::Standing::First:
      break;
    case SingleInstance::Standing::HandedOver:
      return 0;
    case SingleInstance::Standing::LockedOut:
      std::fprintf(stderr, "Veltrane is already running: %s is locked by the running instance\n",
                   instance->lock_path().c_str());
      return SingleInstance::kRefusedStatus;
    case SingleInstance::Standing::Unanswered:
      std::fputs("Veltrane is already running, but does not answer\n", stderr);
      return SingleInstance::kRefusedStatus;
  }

  if (auto toolkit = Application::init_toolkit(); !toolkit) fatal(toolkit.error().message);
  if (termination_requested()) return 0;
  auto app = builder->build(std::move(context));
  if (!app) fatal("error while building shell application: " + app.error().message);
  // The callback keeps a reference to the application, not ownership of it.
  instance->on_present([&application = **app](const std::string& startup_id) { application.present(startup_id); });
  const int status = (*app)->run([](AppEvent) {});
  // Locals are destroyed in reverse order, which would end the application before the instance.
  // Resetting here drops the instance first, while the application its callback refers to still
  // exists.
  instance.reset();
  return status;
}

}  // namespace veltrane
