#include "commands/app/app_plugin.h"

#include "bridge/declared_command.h"
#include "commands/app/bundle_type.h"

namespace veltrane {

namespace {

// The version of the shell itself, as opposed to the application's package version.
constexpr std::string_view kShellVersion = "2.13.0";

Result<Json> version(const Invocation& call) {
  return Json(call.app().context().package_info.version.str());
}

Result<Json> app_name(const Invocation& call) {
  return Json(call.app().context().package_info.name);
}

Result<Json> shell_version(const Invocation&) {
  return Json(kShellVersion);
}

Result<Json> identifier(const Invocation& call) {
  return Json(call.app().context().settings.identifier);
}

Result<Json> bundle(const Invocation&) {
  auto kind = bundle_type();
  return kind ? Json(*kind) : Json(nullptr);
}

Result<Json> supports_multiple_windows(const Invocation&) {
  return Json(true);
}

}  // namespace

std::string_view AppPlugin::name() const {
  return "app";
}

// The other names that the catalogue lists for the family are never granted, and
// "register_listener"/"remove_listener" are unknown here on purpose.
const CommandTable& AppPlugin::commands() const {
  static const CommandTable table{
      command("version", arguments(), "string: the package version", at_once, version),
      command("name", arguments(), "string: the package name", at_once, app_name),
      command("shell_version", arguments(), "string: the version of the shell itself", at_once,
              shell_version),
      command("identifier", arguments(), "string: the application identifier", at_once, identifier),
      command("bundle_type", arguments(),
              "string: the package kind the program was installed from (\"deb\", \"rpm\", \"appimage\", "
              "\"pacman\", \"msi\" or \"nsis\"), or null",
              at_once, bundle),
      command("supports_multiple_windows", arguments(), "boolean: true", at_once, supports_multiple_windows),
  };
  return table;
}

}  // namespace veltrane
