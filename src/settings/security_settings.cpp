/*
 * Supplies the default security settings and maps the page pattern variant to its text name.
 */
#include "settings/security_settings.h"

namespace veltrane {

std::string_view pattern_name(const PagePattern& pattern) {
  return std::holds_alternative<BrownfieldPattern>(pattern) ? "brownfield" : "isolation";
}

SecuritySettings security_settings() {
  return SecuritySettings{};
}

}  // namespace veltrane
