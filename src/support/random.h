#pragma once

#include <cstdint>
#include <span>

#include "support/result.h"

namespace veltrane {

// Fills `out` from the operating system's cryptographically secure source (getrandom).
Result<void> fill_random(std::span<std::uint8_t> out);

// 32 random bits; aborts the process if the system source fails, which only happens
// on a broken kernel.
std::uint32_t random_u32();

}  // namespace veltrane
