/*
 * Turns a JSON command argument into an ImageArgument and later into pixels. The JSON type alone
 * decides which form the decoder tries, so at most one attempt is made per value. resolve_image
 * then yields pixels for two forms: those sent inline, and those stored under a resource id, which
 * it looks up through find_image.
 */
#include <fmt/format.h>

#include "commands/image/image.h"

namespace veltrane {

namespace {

Result<ImageData> decode_pixels(const Json& value) {
  VELTRANE_TRY(rgba, decode_field<Bytes>(value, "rgba"));
  VELTRANE_TRY(width, decode_field<std::uint32_t>(value, "width"));
  VELTRANE_TRY(height, decode_field<std::uint32_t>(value, "height"));
  return ImageData{std::move(rgba), width, height};
}

}  // namespace

// Each form is tried in turn and its own failure is not reported: a value that fits none gets
// the reader's one message for the whole set of forms.
Result<ImageArgument> Decoder<ImageArgument>::decode(const Json& value) {
  ImageArgument argument;
  if (value.is_string()) {
    argument.form = ImageArgument::Form::FilePath;
    argument.path = value.get<std::string>();
    return argument;
  }
  if (value.is_array()) {
    // An array that does not decode as bytes falls through; the checks below want a number or an
    // object, so it ends at the common message.
    if (auto bytes = veltrane::decode<Bytes>(value)) {
      argument.form = ImageArgument::Form::EncodedBytes;
      argument.encoded = std::move(bytes).value();
      return argument;
    }
  }
  if (value.is_number()) {
    if (auto rid = veltrane::decode<ResourceId>(value)) {
      argument.form = ImageArgument::Form::ResourceId;
      argument.rid = *rid;
      return argument;
    }
  }
  if (value.is_object()) {
    if (auto pixels = decode_pixels(value)) {
      argument.form = ImageArgument::Form::Pixels;
      argument.pixels = std::move(pixels).value();
      return argument;
    }
  }
  return no_matching_variant("Image");
}

Error invalid_resource_id(ResourceId rid) {
  return fail(fmt::format(kInvalidResourceIdText, rid));
}

Result<std::shared_ptr<ImageResource>> find_image(const ResourceStore& store, ResourceId rid) {
  auto image = store.get_as<ImageResource>(rid);
  if (!image) return invalid_resource_id(rid);
  return image;
}

Result<ImageData> resolve_image(const ImageArgument& argument, const ResourceStore& store) {
  using Form = ImageArgument::Form;
  // Paths and encoded bytes decode successfully above, so this is where they are refused, each
  // with its own text.
  if (argument.form == Form::FilePath) return fail(std::string(kFilePathImageText));
  if (argument.form == Form::EncodedBytes) return fail(std::string(kEncodedImageText));
  if (argument.form == Form::ResourceId) {
    VELTRANE_TRY(image, find_image(store, argument.rid));
    // data() is a const reference, so the pixels are copied and the stored image stays intact for
    // its other holders.
    return image->data();
  }
  return argument.pixels;
}

}  // namespace veltrane
