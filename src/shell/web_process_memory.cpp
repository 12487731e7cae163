/*
 * Works out how much memory a web process may use and makes a web context that enforces it. The
 * machine's physical memory gives the limit, which travels in a WebProcessMemory record to the
 * context's construction.
 */
#include "shell/web_process_memory.h"

#include <unistd.h>

#include <algorithm>

#include <webkit2/webkit2.h>

namespace veltrane {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint32_t kLargestLimitMiB = 4096;

// Empty when the system reports either value as unknown (-1) or zero. Both are widened before
// multiplying, so the product does not overflow a 32-bit long.
std::optional<std::uint64_t> physical_memory_bytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

std::uint32_t web_process_memory_limit_mib(std::optional<std::uint64_t> physical_bytes) {
  if (!physical_bytes) return kLargestLimitMiB;
  // 6 GiB is 6144 MiB and gives 3072; 16 GiB gives 8192, cut to 4096. Below 2 MiB the half is 0,
  // raised to 1 because the engine requires a limit above zero.
  std::uint64_t half = *physical_bytes / kMiB / 2;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(half, 1, kLargestLimitMiB));
}

WebProcessMemory web_process_memory_for_this_machine() {
  return WebProcessMemory{.limit_mib = web_process_memory_limit_mib(physical_memory_bytes())};
}

WebKitWebContext* new_memory_limited_web_context(const WebProcessMemory& memory) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, memory.limit_mib);
  // The engine's milder steps (freeing caches, then everything it can spare) keep their places
  // below the limit; at the limit itself the process is ended.
  webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(settings, memory.poll_interval_seconds);
  // The property can only be set at construction, and the context takes its own copy, so the
  // settings are freed here.
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
  webkit_memory_pressure_settings_free(settings);
  return context;
}

}  // namespace veltrane
