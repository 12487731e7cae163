#pragma once

#include <string>
#include <vector>

#include "permissions/access_table.h"
#include "permissions/origin_rule.h"
#include "permissions/permission_catalogue.h"
#include "support/result.h"

namespace veltrane {

// A grant of permissions to the windows and web views whose labels match, for pages of one
// origin rule. Permissions are full identifiers ("core:default", "core:window:allow-title").
struct Capability {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  OriginRule origin = OriginRule::local();
  std::vector<std::string> permissions;
};

// Works the capability out into a table: each identifier is split at its last colon into
// manifest key and name, sets are expanded member by member (short members within the same
// manifest), and every command of every permission reached gets one entry under
// "plugin:<plugin>|<command>". Label patterns are compiled once here; an invalid pattern, an
// unknown identifier or a set that includes itself fails instead of granting less.
Result<AccessTable> resolve_capability(const PermissionCatalogue& catalogue, const Capability& capability);

}  // namespace veltrane
