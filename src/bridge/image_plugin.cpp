#include "bridge/image_plugin.h"

#include <memory>

#include <fmt/format.h>

#include "bridge/image.h"
#include "bridge/invocation.h"

namespace veltrane {

namespace {

void create(Invocation& invocation) {
  const auto& args = invocation.args();
  auto rgba = args.required<Bytes>("rgba");
  if (!rgba) return invocation.resolver().reject(rgba.error());
  auto width = args.required<std::uint32_t>("width");
  if (!width) return invocation.resolver().reject(width.error());
  auto height = args.required<std::uint32_t>("height");
  if (!height) return invocation.resolver().reject(height.error());
  // The length is not checked against the size: consumers that need a valid picture do that.
  auto image = std::make_shared<ImageResource>(ImageData{std::move(rgba).value(), *width, *height});
  invocation.resolver().resolve(invocation.webview()->resources().add(std::move(image)));
}

// The image that "rid" names in the calling web view's table, and only there.
Result<std::shared_ptr<ImageResource>> named_image(Invocation& invocation) {
  VELTRANE_TRY(rid, invocation.args().required<ResourceId>("rid"));
  return find_image(invocation.webview()->resources(), rid);
}

void rgba(Invocation& invocation) {
  auto image = named_image(invocation);
  if (!image) return invocation.resolver().reject(image.error());
  invocation.resolver().resolve_bytes((*image)->data().rgba);
}

void size(Invocation& invocation) {
  auto image = named_image(invocation);
  if (!image) return invocation.resolver().reject(image.error());
  const auto& data = (*image)->data();
  invocation.resolver().resolve(Json{{"width", data.width}, {"height", data.height}});
}

}  // namespace

std::string_view ImagePlugin::name() const {
  return "image";
}

bool ImagePlugin::handle(Invocation& invocation) {
  const auto& command = invocation.command();
  if (command == "new") {
    create(invocation);
  } else if (command == "rgba") {
    rgba(invocation);
  } else if (command == "size") {
    size(invocation);
  } else if (command == "from_bytes" || command == "from_path") {
    // Rejected before any argument is read: this build decodes no image file format.
    invocation.resolver().reject(fmt::format(
        "The `{}` command is only available when the `image-ico` or `image-png` image-decoding features are "
        "part of the build",
        command));
  } else {
    return false;
  }
  return true;
}

}  // namespace veltrane
