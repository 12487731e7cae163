/*
 * Assembles the program's settings from the product constants and the window, security and bundle
 * builders, plus one input, the frontend address. It is parsed first, so a bad one fails before
 * anything is built.
 */
#include "settings/app_settings.h"

#include "settings/product_identity.h"

namespace veltrane {

Result<AppSettings> make_app_settings(std::string_view frontend_url) {
  VELTRANE_TRY(frontend, Url::parse(frontend_url));
  AppSettings settings;
  settings.product_name = product::kName;
  settings.version = product::kVersion;
  settings.identifier = product::kIdentifier;
  settings.app.windows.push_back(main_window_definition());
  settings.app.security = security_settings();
  settings.build.frontend = std::move(frontend);
  settings.bundle = bundle_settings();
  return settings;
}

}  // namespace veltrane
