#include "settings/package_info.h"

namespace veltrane {

Result<PackageInfo> make_package_info() {
  VELTRANE_TRY(version, SemVer::parse("2.3.0"));
  return PackageInfo{
      .name = "Veltrane",
      .version = std::move(version),
      .authors = "you",
      .description = "A Shell App",
      .internal_name = "app",
  };
}

}  // namespace veltrane
