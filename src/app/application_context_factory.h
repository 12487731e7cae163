#pragma once

#include "settings/app_settings.h"
#include "shell/application_context.h"
#include "support/result.h"

namespace veltrane {

// Builds the compiled-in context around `settings`. No input or output.
Result<ApplicationContext> make_application_context(AppSettings settings);

}  // namespace veltrane
