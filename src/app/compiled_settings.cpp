#include "app/compiled_settings.h"

#include "app/application_context_factory.h"

namespace veltrane {

Result<AppSettings> compiled_app_settings() { return make_app_settings(VELTRANE_FRONTEND_URL); }

Result<ApplicationContext> make_application_context() {
  VELTRANE_TRY(settings, compiled_app_settings());
  return make_application_context(std::move(settings));
}

}  // namespace veltrane
