/*
 * Answers a page's path commands, either from pure path operations or from the application's
 * directories. A call goes through the handler that `strictly` builds: it runs one command
 * function, which decodes its own arguments and yields a JSON value, then turns that value into
 * the reply text. An error at either step becomes the answer instead. The handlers share one
 * read-only `Directories`, created along with the command table in the plugin's constructor.
 */
#include "bridge/path_plugin.h"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "bridge/invocation.h"
#include "bridge/json_text.h"
#include "bridge/path_ops.h"
#include "families_scripts_js.h"

namespace veltrane {

namespace {

using PathCommand = Result<Json> (*)(const Arguments&, const Directories&);

// Passes an error through unchanged and wraps a path as a JSON string. The bytes are not checked
// for UTF-8 here; that happens when the value is serialised.
Result<Json> text(Result<std::string> path) {
  if (!path) return path.take_error();
  return Json(std::move(path).value());
}

Result<Json> resolve_directory(const Arguments& args, const Directories& directories) {
  VELTRANE_TRY(base, args.required<DirectoryBase>("directory"));
  VELTRANE_TRY(path, args.optional<std::string>("path"));
  return text(directories.resolve(base, path));
}

// The unused directories parameter keeps the signature equal to `PathCommand`, so that `strictly`
// can take this function like those that need directories.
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

// Paths come from the environment and the file system, so they need not be UTF-8; such a result
// is refused rather than altered, since a changed path would name another file.
Result<std::string> serialise_strictly(const Json& value) {
  try {
    // `dump()` without arguments uses the library's strict error handler, which throws
    // `type_error` on invalid UTF-8. A path such as "/tmp/" followed by the byte 0xFF, which UTF-8
    // never contains, therefore ends in the catch below and is answered as a failure.
    return value.dump();
  } catch (const Json::type_error& error) {
    return fail(fmt::format("JSON error: {}", json_library_message(error)));
  }
}

// Answers the command's result as strictly serialised text.
Handler strictly(std::shared_ptr<const Directories> directories, PathCommand command) {
  // The handler owns a share of the directories, so they live as long as any handler made from
  // them.
  return [directories = std::move(directories), command](const Invocation& call) -> Result<Reply> {
    VELTRANE_TRY(value, command(call.args(), *directories));
    VELTRANE_TRY(text, serialise_strictly(value));
    return text_reply(std::move(text));
  };
}

CommandTable path_commands(const ApplicationContext& context) {
  // Built once per table rather than per call; each entry below receives a copy of the pointer,
  // not of the directories.
  auto directories = std::make_shared<const Directories>(
      DirectoryEnvironment::of_process(),
      ApplicationNames{context.settings.identifier, context.package_info.name});
  return {
      {"resolve_directory", AtOnce{strictly(directories, resolve_directory)}},
      {"resolve", AtOnce{strictly(directories, resolve)}},
      {"normalize", AtOnce{strictly(directories, normalize)}},
      {"join", AtOnce{strictly(directories, join)}},
      {"dirname", AtOnce{strictly(directories, dirname)}},
      {"extname", AtOnce{strictly(directories, extname)}},
      {"basename", AtOnce{strictly(directories, basename)}},
      {"is_absolute", AtOnce{strictly(directories, is_absolute)}},
      {"resolve_external_bin", AtOnce{strictly(directories, resolve_external_bin)}},
  };
}

}  // namespace

PathPlugin::PathPlugin(const ApplicationContext& context) : m_commands(path_commands(context)) {}

std::string_view PathPlugin::name() const {
  return "path";
}

std::string PathPlugin::page_script() const {
  return std::string(js::path_plugin_js);
}

}  // namespace veltrane
