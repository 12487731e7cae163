#pragma once

#include "settings/app_settings.h"
#include "shell/application_context.h"
#include "support/result.h"

namespace veltrane {

// Builds the whole compiled-in context from constant data. No input or output.
Result<ApplicationContext> make_application_context();
// The same around other settings (tests point the frontend at a loopback page).
Result<ApplicationContext> make_application_context(AppSettings settings);

}  // namespace veltrane
