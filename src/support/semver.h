#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace veltrane {

// A semantic version: MAJOR.MINOR.PATCH with optional "-pre" and "+build" parts.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  static Result<SemVer> parse(std::string_view text);
  std::string str() const;
  bool operator==(const SemVer&) const = default;
};

}  // namespace veltrane
