/*
 * Fills in the packaging values that differ from the defaults of BundleSettings and leaves every
 * other field as declared.
 */
#include "settings/bundle_settings.h"

namespace veltrane {

BundleSettings bundle_settings() {
  BundleSettings bundle;
  bundle.active = true;
  bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"};
  bundle.macos_bundle.minimum_system_version = "10.13";
  return bundle;
}

}  // namespace veltrane
