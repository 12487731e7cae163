#pragma once

#include "settings/app_settings.h"
#include "shell/application_context.h"
#include "shell/recovery_timing.h"
#include "support/result.h"

namespace veltrane {

// The settings with the frontend address that this executable was built for. Each executable
// links one definition (see veltrane_executable in src/app/CMakeLists.txt).
Result<AppSettings> compiled_app_settings();

// The recovery timing of this executable: the defaults, with the main-document load time-out
// that a test build compiles in (see veltrane_executable).
RecoveryTiming compiled_recovery_timing();

// The whole compiled-in context. No input or output.
Result<ApplicationContext> make_application_context();

}  // namespace veltrane
