/*
 * Fuzzes the decoding of image arguments through fuzz_decoder, which calls one of the two lambdas
 * per JSON input. The first compares a decoded image with its source JSON, form by form; the
 * second checks that a rejected value really had no form to fit. Input that is not JSON reaches
 * neither.
 */
#include "commands/image/image.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

bool is_byte(const Json& value) {
  // Negative numbers and floats such as 1.0 are not unsigned integers, so they fail before the
  // range test; 255 passes and 256 does not.
  return value.is_number_unsigned() && value.get<std::uint64_t>() <= 255;
}

}  // namespace

// The form follows the JSON type, and the decoded value holds exactly what the JSON said. A
// value that fits no form gets the one untagged-enum message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<ImageArgument>(
      data, size,
      [](const Json& json, const ImageArgument& image) {
        using Form = ImageArgument::Form;
        switch (image.form) {
          case Form::FilePath:
            check(json.is_string() && json.get<std::string>() == image.path, "a string is a file path");
            break;
          case Form::EncodedBytes:
            check(json.is_array() && json.get<Bytes>() == image.encoded,
                  "an array of bytes is encoded bytes");
            break;
          case Form::ResourceId:
            check(json.is_number_integer() && json.get<std::uint64_t>() == image.rid, "an integer is a rid");
            break;
          case Form::Pixels:
            check(json.is_object() && json.at("rgba").get<Bytes>() == image.pixels.rgba &&
                      json.at("width") == image.pixels.width && json.at("height") == image.pixels.height,
                  "an object is pixels with its members");
            break;
        }
      },
      [](const Json& json, const std::string& message) {
        check(message == "data did not match any variant of untagged enum Image",
              "one message for every form", message);
        check(!json.is_string(), "every string is a file path");
        // One element that is not a byte explains the failure, as in [1, 256]. An array without
        // one, the empty array included, reaches the check below and breaks it.
        if (json.is_array())
          for (const auto& element : json)
            if (!is_byte(element)) return;
        check(!json.is_array(), "an array of bytes always decodes");
      });
}
