#include "bridge/path_plugin.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "bridge/invocation.h"
#include "bridge/json_text.h"
#include "bridge/path_ops.h"
#include "families_scripts_js.h"

namespace veltrane {

namespace {

using Command = Result<Json> (*)(const Arguments&, const Directories&);

Result<Json> text(Result<std::string> path) {
  if (!path) return path.take_error();
  return Json(std::move(path).value());
}

Result<Json> resolve_directory(const Arguments& args, const Directories& directories) {
  VELTRANE_TRY(base, args.required<DirectoryBase>("directory"));
  VELTRANE_TRY(path, args.optional<std::string>("path"));
  return text(directories.resolve(base, path));
}

Result<Json> resolve(const Arguments& args, const Directories&) {
  VELTRANE_TRY(paths, args.required<std::vector<std::string>>("paths"));
  return text(path::resolve(paths));
}

Result<Json> normalize(const Arguments& args, const Directories&) {
  VELTRANE_TRY(path, args.required<std::string>("path"));
  return Json(path::normalize(path));
}

Result<Json> join(const Arguments& args, const Directories&) {
  VELTRANE_TRY(paths, args.required<std::vector<std::string>>("paths"));
  return Json(path::join(paths));
}

Result<Json> dirname(const Arguments& args, const Directories&) {
  VELTRANE_TRY(path, args.required<std::string>("path"));
  return text(path::dirname(path));
}

Result<Json> extname(const Arguments& args, const Directories&) {
  VELTRANE_TRY(path, args.required<std::string>("path"));
  return text(path::extname(path));
}

Result<Json> basename(const Arguments& args, const Directories&) {
  VELTRANE_TRY(path, args.required<std::string>("path"));
  VELTRANE_TRY(ext, args.optional<std::string>("ext"));
  return text(path::basename(path, ext));
}

Result<Json> is_absolute(const Arguments& args, const Directories&) {
  VELTRANE_TRY(path, args.required<std::string>("path"));
  return Json(path::is_absolute(path));
}

Result<Json> resolve_external_bin(const Arguments& args, const Directories& directories) {
  VELTRANE_TRY(name, args.required<std::string>("name"));
  return text(directories.resolve_external_bin(name));
}

constexpr std::array<std::pair<std::string_view, Command>, 9> kCommands{{
    {"resolve_directory", resolve_directory},
    {"resolve", resolve},
    {"normalize", normalize},
    {"join", join},
    {"dirname", dirname},
    {"extname", extname},
    {"basename", basename},
    {"is_absolute", is_absolute},
    {"resolve_external_bin", resolve_external_bin},
}};

// Paths come from the environment and the file system, so they need not be UTF-8; such a result
// is refused rather than altered, since a changed path would name another file.
Result<std::string> serialise_strictly(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::type_error& error) {
    return fail(fmt::format("JSON error: {}", json_library_message(error)));
  }
}

}  // namespace

PathPlugin::PathPlugin(const ApplicationContext& context)
    : m_directories(DirectoryEnvironment::of_process(),
                    ApplicationNames{context.settings.identifier, context.package_info.name}) {}

std::string_view PathPlugin::name() const {
  return "path";
}

std::string PathPlugin::page_script() const {
  return std::string(js::path_plugin_js);
}

bool PathPlugin::handle(Invocation& invocation) {
  for (const auto& [command, run] : kCommands) {
    if (command != invocation.command()) continue;
    auto result = run(invocation.args(), m_directories);
    if (!result) {
      invocation.resolver().reject(result.error());
      return true;
    }
    auto serialised = serialise_strictly(*result);
    if (!serialised)
      invocation.resolver().reject(serialised.error());
    else
      invocation.resolver().resolve_json_text(std::move(serialised).value());
    return true;
  }
  return false;
}

}  // namespace veltrane
