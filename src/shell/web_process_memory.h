#pragma once

#include <cstdint>
#include <optional>

// Declared, not included: the application's settings carry the record to layers that see no WebKit.
typedef struct _WebKitWebContext WebKitWebContext;

namespace veltrane {

// How much memory one web process may take before the engine ends it; the page's crash recovery
// then brings the app back. Without a limit a page that allocates in a loop grows until the
// kernel's out-of-memory killer picks something on the whole machine.
struct WebProcessMemory {
  std::uint32_t limit_mib = 4096;
  // How often the engine measures: a page can grow by gigabytes between two measurements, so
  // the engine's own half minute is far too slow to stop it near the limit.
  double poll_interval_seconds = 1.0;
};

// The limit the shipped program takes: 4 GiB, the bound browsers put on one tab, or half of the
// machine's memory when that is less; 4 GiB when the machine does not say how much it has.
std::uint32_t web_process_memory_limit_mib(std::optional<std::uint64_t> physical_bytes);

// The limit for the machine this runs on.
WebProcessMemory web_process_memory_for_this_machine();

// A web context whose web processes are ended once they use `memory.limit_mib`.
WebKitWebContext* new_memory_limited_web_context(const WebProcessMemory& memory);

}  // namespace veltrane
