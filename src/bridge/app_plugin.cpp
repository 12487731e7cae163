#include "bridge/app_plugin.h"

#include <array>
#include <utility>

#include "bridge/bundle_type.h"
#include "bridge/invocation.h"

namespace veltrane {

namespace {

// The version of the shell itself, as opposed to the application's package version.
constexpr std::string_view kShellVersion = "2.13.0";

using Fact = Json (*)(const ApplicationContext&);

// The app family's own commands. The other names that the catalogue lists for it are never
// granted, and "register_listener"/"remove_listener" are unknown here on purpose.
constexpr std::array<std::pair<std::string_view, Fact>, 6> kFacts{{
    {"version", [](const ApplicationContext& context) { return Json(context.package_info.version.str()); }},
    {"name", [](const ApplicationContext& context) { return Json(context.package_info.name); }},
    {"shell_version", [](const ApplicationContext&) { return Json(kShellVersion); }},
    {"identifier", [](const ApplicationContext& context) { return Json(context.settings.identifier); }},
    {"bundle_type",
     [](const ApplicationContext&) {
       auto kind = bundle_type();
       return kind ? Json(*kind) : Json(nullptr);
     }},
    {"supports_multiple_windows", [](const ApplicationContext&) { return Json(true); }},
}};

}  // namespace

std::string_view AppPlugin::name() const {
  return "app";
}

bool AppPlugin::handle(Invocation& invocation) {
  for (const auto& [command, fact] : kFacts) {
    if (command != invocation.command()) continue;
    invocation.resolver().resolve(fact(invocation.app().context()));
    return true;
  }
  return false;
}

}  // namespace veltrane
