#include "commands/resources/resources_plugin.h"

#include "bridge/declared_command.h"
#include "commands/image/image.h"

namespace veltrane {

std::string_view ResourcesPlugin::name() const {
  return "resources";
}

namespace {

Result<Json> close(const Invocation& call, ResourceId rid) {
  // Each close takes only its own table's lock, so no two table locks are ever held together.
  bool closed = call.webview()->resources().close(rid);
  if (!closed) {
    if (auto window = call.window()) closed = window->resources().close(rid);
  }
  if (!closed) closed = call.app().resources().close(rid);
  if (!closed) return invalid_resource_id(rid);
  return Json(nullptr);
}

}  // namespace

const CommandTable& ResourcesPlugin::commands() const {
  static const CommandTable table{
      command("close",
              arguments(required_argument<ResourceId>("rid", "number: a resource id", R"("$image")")), "null",
              at_once, close),
  };
  return table;
}

std::vector<std::string> ResourcesPlugin::error_texts() const {
  return {std::string(kInvalidResourceIdText)};
}

}  // namespace veltrane
