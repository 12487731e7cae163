#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/decode.h"
#include "support/json.h"
#include "support/resource_store.h"

namespace veltrane {

// RGBA pixels, 4 bytes a pixel, rows top to bottom. The length is not checked against the
// size here: consumers that need a valid picture check it themselves.
struct ImageData {
  Bytes rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// An image held in a resource table.
class ImageResource : public Resource {
 public:
  explicit ImageResource(ImageData data) : m_data(std::move(data)) {}
  const ImageData& data() const { return m_data; }

 private:
  ImageData m_data;
};

// How a command argument names an image, tried in this order.
struct ImageArgument {
  enum class Form { FilePath, EncodedBytes, ResourceId, Pixels };
  Form form = Form::Pixels;
  std::string path;    // FilePath
  Bytes encoded;       // EncodedBytes
  ResourceId rid = 0;  // ResourceId
  ImageData pixels;    // Pixels
};

template <>
struct Decoder<ImageArgument> {
  static Result<ImageArgument> decode(const Json& value);
};

// The id names nothing in the table, or not what the command needs.
inline constexpr std::string_view kInvalidResourceIdText = "The resource id {} is invalid.";
Error invalid_resource_id(ResourceId rid);

// The image under `rid` in `store`; absent or not an image gives `invalid_resource_id`.
Result<std::shared_ptr<ImageResource>> find_image(const ResourceStore& store, ResourceId rid);

inline constexpr std::string_view kFilePathImageText = "expected RGBA image data, found a file path";
inline constexpr std::string_view kEncodedImageText = "expected RGBA image data, found raw bytes";

// The pixels an argument names; resource ids are looked up in `store` (the caller's web view).
Result<ImageData> resolve_image(const ImageArgument& argument, const ResourceStore& store);

}  // namespace veltrane
