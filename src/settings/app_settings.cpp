#include "settings/app_settings.h"

namespace veltrane {

Result<AppSettings> make_app_settings(std::string_view frontend_url) {
  VELTRANE_TRY(frontend, Url::parse(frontend_url));
  AppSettings settings;
  settings.product_name = "Veltrane";
  settings.version = "2.3.0";
  settings.identifier = "com.veltrane.desktop";
  settings.app.windows.push_back(main_window_definition());
  settings.app.security = security_settings();
  settings.build.frontend = std::move(frontend);
  settings.bundle = bundle_settings();
  return settings;
}

}  // namespace veltrane
