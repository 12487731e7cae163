/*
 * Builds the application's self-description from compiled-in product constants; a version that
 * fails to parse is returned as the error, with no partly filled record.
 */
#include "settings/package_info.h"

#include "settings/product_identity.h"

namespace veltrane {

Result<PackageInfo> make_package_info() {
  VELTRANE_TRY(version, SemVer::parse(product::kVersion));
  return PackageInfo{
      .name = std::string(product::kName),
      .version = std::move(version),
      .authors = std::string(product::kAuthors),
      .description = std::string(product::kDescription),
      .internal_name = "app",
  };
}

}  // namespace veltrane
