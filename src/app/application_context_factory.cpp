/*
 * Assembles the application context from the caller's settings and the compiled-in parts. Package
 * info and access authority can fail, so they are made first and an error returns before any
 * context exists.
 */
#include "app/application_context_factory.h"

#include "settings/default_icon.h"

namespace veltrane {

Result<ApplicationContext> make_application_context(AppSettings settings) {
  VELTRANE_TRY(package_info, make_package_info());
  VELTRANE_TRY(authority, make_access_authority());
  ApplicationContext context;
  context.settings = std::move(settings);
  context.package_info = std::move(package_info);
  context.access_authority = std::move(authority);
  context.default_window_icon = WindowIcon{default_icon_rgba(), kDefaultIconWidth, kDefaultIconHeight};
  context.pattern = Pattern::Brownfield;
  return context;
}

}  // namespace veltrane
