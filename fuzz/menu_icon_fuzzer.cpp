/*
 * Fuzzes menu icon decoding against the image decoder, used here as the reference: what is not a
 * native icon must decode as an image too, and what is rejected must be rejected there as well.
 */
#include "commands/menu/menu_icon.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

// A native icon name wins over the file-path form; anything else is an image or the one
// untagged-enum message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<MenuIconValue>(
      data, size,
      [](const Json& json, const MenuIconValue& icon) {
        if (const auto* native = std::get_if<NativeIcon>(&icon.value)) {
          check(json.is_string() && json.get<std::string>() == to_string(*native), "native icons by name");
          return;
        }
        const auto& image = std::get<ImageArgument>(icon.value);
        auto direct = decode<ImageArgument>(json);
        // Only the form is compared here, not the decoded contents.
        check(direct.ok() && direct->form == image.form, "other icons decode as image arguments");
      },
      [](const Json& json, const std::string& message) {
        check(message == "data did not match any variant of untagged enum MenuIcon", "one message for icons",
              message);
        // Guards against the icon decoder refusing a value that ImageArgument takes.
        check(!decode<ImageArgument>(json).ok(), "a valid image is a valid icon");
      });
}
