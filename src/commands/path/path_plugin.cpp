/*
 * Offers path arithmetic and base-directory lookup to the page as a table of commands. A handler
 * takes the shared Directories and its decoded arguments, calls the matching path function or
 * Directories method, and wraps the outcome as JSON. The runner made by strictly executes the
 * handler at once, turns its value into text and replies with that text, so a failure in the
 * handler or in serialising becomes the command's error. The plugin builds the table once, in its
 * constructor.
 */
#include "commands/path/path_plugin.h"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "bridge/declared_command.h"
#include "bridge/json_text.h"
#include "commands/path/path_ops.h"
#include "path_scripts_js.h"

namespace veltrane {

namespace {

Result<Json> text(Result<std::string> path) {
  if (!path) return path.take_error();
  return Json(std::move(path).value());
}

Result<Json> resolve_directory(const Directories& directories, DirectoryBase base,
                               std::optional<std::string> path) {
  return text(directories.resolve(base, path));
}

// The directories are unused here, but the runner passes them to every handler, so the parameter
// has to stay.
Result<Json> resolve(const Directories&, std::vector<std::string> paths) {
  return text(path::resolve(paths));
}

Result<Json> normalize(const Directories&, std::string path) {
  // Name lookup before :: skips variables, so path:: still reaches the namespace although the
  // parameter is also called path.
  return Json(path::normalize(path));
}

// Has no failure case: ["/usr", "lib", "..", "share"] gives "/usr/share" and an empty list gives
// ".".
Result<Json> join(const Directories&, std::vector<std::string> paths) {
  return Json(path::join(paths));
}

// "/usr" gives "/" and "usr" gives "", while "/" and "" fail for want of a parent.
Result<Json> dirname(const Directories&, std::string path) {
  return text(path::dirname(path));
}

// "archive.tar.gz" gives "gz"; ".profile" fails, since its only dot comes first.
Result<Json> extname(const Directories&, std::string path) {
  return text(path::extname(path));
}

// "/usr/lib/libexample.so" with ".so" gives "libexample"; an ext equal to the whole name leaves an
// empty string.
Result<Json> basename(const Directories&, std::string path, std::optional<std::string> ext) {
  return text(path::basename(path, ext));
}

Result<Json> is_absolute(const Directories&, std::string path) {
  return Json(path::is_absolute(path));
}

Result<Json> resolve_external_bin(const Directories& directories, std::string name) {
  return text(directories.resolve_external_bin(name));
}

constexpr std::string_view kJsonErrorText = "JSON error: {}";

// Paths come from the environment and the file system, so they need not be UTF-8; such a result
// is refused rather than altered, since a changed path would name another file.
Result<std::string> serialise_strictly(const Json& value) {
  // dump throws a type_error on a string that is not valid UTF-8; catching it here turns it into
  // an ordinary command failure.
  try {
    return value.dump();
  } catch (const Json::type_error& error) {
    return fail(fmt::format(kJsonErrorText, json_library_message(error)));
  }
}

// Runs at once and answers the command's result as strictly serialised text:
// `Result<Json> command(const Directories&, values...)`.
auto strictly(std::shared_ptr<const Directories> directories) {
  // Each command's closure holds its own shared pointer, so the Directories lives as long as any
  // command that uses it.
  return [directories = std::move(directories)](auto command) -> HowItRuns {
    return AtOnce{[directories, command](const Invocation& call) -> Result<Reply> {
      VELTRANE_TRY(value, command.run(call, *directories));
      VELTRANE_TRY(text, serialise_strictly(value));
      return text_reply(std::move(text));
    }};
  };
}

CommandTable path_commands(const ApplicationContext& context) {
  auto directories = std::make_shared<const Directories>(
      DirectoryEnvironment::of_process(),
      ApplicationNames{context.settings.identifier, context.package_info.name});
  auto run = strictly(directories);
  // Reused by the commands these examples suit; the others declare the same argument with an
  // example of their own.
  constexpr auto path = required_argument<std::string>("path", "string", R"("/usr/lib/libexample.so")");
  constexpr auto paths = required_argument<std::vector<std::string>>("paths", "array of strings",
                                                                     R"(["/usr", "lib", "..", "share"])");
  return {
      command(
          "resolve_directory",
          arguments(
              required_argument<DirectoryBase>("directory", "number: a base directory, 1 to 23", "14"),
              optional_argument<std::string>("path", "string", "the directory itself", R"("settings.json")")),
          "string: the directory's path, with `path` appended", run, resolve_directory),
      command("resolve",
              arguments(required_argument<std::vector<std::string>>("paths", "array of strings",
                                                                    R"(["relative", "path"])")),
              "string: the paths appended to the current directory, normalised (absolute)", run, resolve),
      command("normalize", arguments(required_argument<std::string>("path", "string", R"("/a//b/../c/.")")),
              "string: the normalised path", run, normalize),
      command("join", arguments(paths), "string: the joined, normalised path", run, join),
      command("dirname", arguments(path), "string: the path without its last component", run, dirname),
      command("extname", arguments(required_argument<std::string>("path", "string", R"("archive.tar.gz")")),
              "string: the extension of the last component, without the dot", run, extname),
      command(
          "basename",
          arguments(path, optional_argument<std::string>("ext", "string", "nothing is removed", R"(".so")")),
          "string: the last component, with `ext` removed from its end when it ends with it", run, basename),
      command("is_absolute", arguments(required_argument<std::string>("path", "string", R"("/etc")")),
              "boolean: whether the path begins at the root", run, is_absolute),
      command("resolve_external_bin",
              arguments(required_argument<std::string>("name", "string", R"("helper")")),
              "string: the running executable's directory joined with `name`", run, resolve_external_bin),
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

// The list is kept by hand, so a new failure text in this family has to be added here too. The
// current-directory and JSON texts are given with their {} placeholder, as the detail is known
// only when the failure happens.
std::vector<std::string> PathPlugin::error_texts() const {
  return {std::string(path::kNoParentText),   std::string(path::kNoExtensionText),
          std::string(path::kNoBasenameText), std::string(path::kNoCurrentDirText),
          std::string(kUnknownPathText),      std::string(kJsonErrorText)};
}

}  // namespace veltrane
