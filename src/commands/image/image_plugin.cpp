/*
 * Lets a page create RGBA images and read them back by id. The "new" command puts a shared
 * ImageResource into the calling web view's table and answers with its id; "rgba" and "size" find
 * the image again through named_image, so an id has to be used from the web view that created it.
 * The two commands for encoded images are declared in the table but fail with a fixed text.
 */
#include "commands/image/image_plugin.h"

#include <memory>

#include <fmt/format.h>

#include "bridge/declared_command.h"
#include "commands/image/image.h"

namespace veltrane {

namespace {

Result<Json> create(const Invocation& call, Bytes rgba, std::uint32_t width, std::uint32_t height) {
  // The length is not checked against the size: consumers that need a valid picture do that.
  auto image = std::make_shared<ImageResource>(ImageData{std::move(rgba), width, height});
  return Json(call.webview()->resources().add(std::move(image)));
}

// The image that `rid` names in the calling web view's table, and only there.
Result<std::shared_ptr<ImageResource>> named_image(const Invocation& call, ResourceId rid) {
  return find_image(call.webview()->resources(), rid);
}

// Answers with a Reply built from the byte buffer, not with Json, so the page receives binary data
// instead of an array of numbers.
Result<Reply> rgba(const Invocation& call, ResourceId rid) {
  VELTRANE_TRY(image, named_image(call, rid));
  return Reply(image->data().rgba);
}

// Reports the numbers given at creation; they are not derived from the buffer's length.
Result<Json> size(const Invocation& call, ResourceId rid) {
  VELTRANE_TRY(image, named_image(call, rid));
  const auto& data = image->data();
  return Json{{"width", data.width}, {"height", data.height}};
}

// undecodable() fills `{}` with the command's name, while error_texts() hands out the template
// unfilled.
constexpr std::string_view kUndecodableText =
    "The `{}` command is only available when the `image-ico` or `image-png` image-decoding features are "
    "part of the build";

// Rejected before any argument is read: this build decodes no image file format.
std::function<Result<Reply>(const Invocation&)> undecodable(std::string_view command) {
  // The lambda copies the view, not the characters, so `command` must refer to text that outlives
  // the command table; the callers pass string literals.
  return
      [command](const Invocation&) -> Result<Reply> { return fail(fmt::format(kUndecodableText, command)); };
}

constexpr auto kRid =
    required_argument<ResourceId>("rid", "number: the resource id of an image", R"("$image")");

}  // namespace

std::string_view ImagePlugin::name() const {
  return "image";
}

const CommandTable& ImagePlugin::commands() const {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const CommandTable table{
      command("new",
              arguments(required_argument<Bytes>(
                            "rgba", "array of byte values: RGBA pixels, rows top to bottom",
                            "[255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]"),
                        required_argument<std::uint32_t>("width", "number: unsigned 32-bit", "2"),
                        required_argument<std::uint32_t>("height", "number: unsigned 32-bit", "2")),
              "number: the resource id of the new image in the calling web view's table", at_once, create),
      command("from_bytes", arguments(), "never: always fails, this build decodes no image format", at_once,
              undecodable("from_bytes")),
      command("from_path", arguments(), "never: always fails, this build decodes no image format", at_once,
              undecodable("from_path")),
      command("rgba", arguments(kRid),
              "bytes: a copy of the image's RGBA pixels (an ArrayBuffer in the page)", at_once, rgba),
      command("size", arguments(kRid), "object {\"width\", \"height\"}: numbers", at_once, size),
  };
  return table;
}

std::vector<std::string> ImagePlugin::error_texts() const {
  return {std::string(kInvalidResourceIdText), std::string(kUndecodableText)};
}

}  // namespace veltrane
