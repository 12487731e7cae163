#pragma once

#include <string>

#include "support/result.h"
#include "support/semver.h"

namespace veltrane {

// Who the application says it is when the page asks.
struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string internal_name;  // the package name used inside the build
};

// Fails only if the compiled-in version text does not parse.
Result<PackageInfo> make_package_info();

}  // namespace veltrane
