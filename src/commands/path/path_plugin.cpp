#include "commands/path/path_plugin.h"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "bridge/invocation.h"
#include "bridge/json_text.h"
#include "commands/path/path_ops.h"
#include "path_scripts_js.h"

namespace veltrane {

namespace {

using PathCommand = Result<Json> (*)(const Arguments&, const Directories&);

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

constexpr std::string_view kJsonErrorText = "JSON error: {}";

// Paths come from the environment and the file system, so they need not be UTF-8; such a result
// is refused rather than altered, since a changed path would name another file.
Result<std::string> serialise_strictly(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::type_error& error) {
    return fail(fmt::format(kJsonErrorText, json_library_message(error)));
  }
}

// Answers the command's result as strictly serialised text.
Handler strictly(std::shared_ptr<const Directories> directories, PathCommand command) {
  return [directories = std::move(directories), command](const Invocation& call) -> Result<Reply> {
    VELTRANE_TRY(value, command(call.args(), *directories));
    VELTRANE_TRY(text, serialise_strictly(value));
    return text_reply(std::move(text));
  };
}

CommandTable path_commands(const ApplicationContext& context) {
  auto directories = std::make_shared<const Directories>(
      DirectoryEnvironment::of_process(),
      ApplicationNames{context.settings.identifier, context.package_info.name});
  constexpr auto path = required_argument("path", "string", R"("/usr/lib/libexample.so")");
  constexpr auto paths = required_argument("paths", "array of strings", R"(["/usr", "lib", "..", "share"])");
  return {
      {"resolve_directory",
       {required_argument("directory", "number: a base directory, 1 to 23", "14"),
        optional_argument("path", "string", "the directory itself", R"("settings.json")")},
       "string: the directory's path, with `path` appended",
       AtOnce{strictly(directories, resolve_directory)}},
      {"resolve",
       {required_argument("paths", "array of strings", R"(["relative", "path"])")},
       "string: the paths appended to the current directory, normalised (absolute)",
       AtOnce{strictly(directories, resolve)}},
      {"normalize",
       {required_argument("path", "string", R"("/a//b/../c/.")")},
       "string: the normalised path",
       AtOnce{strictly(directories, normalize)}},
      {"join", {paths}, "string: the joined, normalised path", AtOnce{strictly(directories, join)}},
      {"dirname",
       {path},
       "string: the path without its last component",
       AtOnce{strictly(directories, dirname)}},
      {"extname",
       {required_argument("path", "string", R"("archive.tar.gz")")},
       "string: the extension of the last component, without the dot",
       AtOnce{strictly(directories, extname)}},
      {"basename",
       {path, optional_argument("ext", "string", "nothing is removed", R"(".so")")},
       "string: the last component, with `ext` removed from its end when it ends with it",
       AtOnce{strictly(directories, basename)}},
      {"is_absolute",
       {required_argument("path", "string", R"("/etc")")},
       "boolean: whether the path begins at the root",
       AtOnce{strictly(directories, is_absolute)}},
      {"resolve_external_bin",
       {required_argument("name", "string", R"("helper")")},
       "string: the running executable's directory joined with `name`",
       AtOnce{strictly(directories, resolve_external_bin)}},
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

std::vector<std::string> PathPlugin::error_texts() const {
  return {std::string(path::kNoParentText),   std::string(path::kNoExtensionText),
          std::string(path::kNoBasenameText), std::string(path::kNoCurrentDirText),
          std::string(kUnknownPathText),      std::string(kJsonErrorText)};
}

}  // namespace veltrane
