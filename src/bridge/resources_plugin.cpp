#include "bridge/resources_plugin.h"

#include "bridge/image.h"
#include "bridge/invocation.h"

namespace veltrane {

std::string_view ResourcesPlugin::name() const {
  return "resources";
}

bool ResourcesPlugin::handle(Invocation& invocation) {
  if (invocation.command() != "close") return false;
  auto rid = invocation.args().required<ResourceId>("rid");
  if (!rid) {
    invocation.resolver().reject(rid.error());
    return true;
  }
  // Each close takes only its own table's lock, so no two table locks are ever held together.
  bool closed = invocation.webview()->resources().close(*rid);
  if (!closed) {
    if (auto window = invocation.window()) closed = window->resources().close(*rid);
  }
  if (!closed) closed = invocation.app().resources().close(*rid);
  if (closed)
    invocation.resolver().resolve(nullptr);
  else
    invocation.resolver().reject(invalid_resource_id(*rid));
  return true;
}

}  // namespace veltrane
