/*
 * Repeats getrandom until a whole span is filled, and draws single 32-bit values through the same
 * loop.
 */
#include "support/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace veltrane {

Result<void> fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("getrandom failed: {} (os error {})", std::strerror(errno), errno));
    }
    // A call may deliver fewer bytes than requested, so the next one continues behind those
    // already written.
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::uint32_t random_u32() {
  std::uint8_t bytes[4];
  if (!fill_random(bytes)) std::abort();
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace veltrane
