/*
 * Turns the values fixed at build time, the frontend address and an optional load time-out, into
 * the executable's settings, recovery timing and context. Without the time-out macro, the default
 * timing stays.
 */
#include "app/compiled_settings.h"

#include "app/application_context_factory.h"

namespace veltrane {

Result<AppSettings> compiled_app_settings() { return make_app_settings(VELTRANE_FRONTEND_URL); }

RecoveryTiming compiled_recovery_timing() {
  RecoveryTiming timing;
#ifdef VELTRANE_LOAD_TIMEOUT_MS
  timing.load_timeout = std::chrono::milliseconds(VELTRANE_LOAD_TIMEOUT_MS);
#endif
  return timing;
}

Result<ApplicationContext> make_application_context() {
  VELTRANE_TRY(settings, compiled_app_settings());
  return make_application_context(std::move(settings));
}

}  // namespace veltrane
