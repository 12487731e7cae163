#include "commands/menu/menu_icon.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

// An icon's pixels, from the page's value to the layout the toolkit gets: a layout only for a
// picture whose sides, stride and byte count are exact and fit the toolkit's ints; every other
// case one of the two menu errors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<MenuIconValue>(
      data, size,
      [](const Json&, const MenuIconValue& icon) {
        const auto* argument = std::get_if<ImageArgument>(&icon.value);
        if (!argument) return;
        ResourceStore store;
        auto image = resolve_image(*argument, store);
        if (!image) return;
        auto layout = icon_pixel_layout(*image);
        using Wide = unsigned __int128;
        Wide bytes = Wide{image->width} * image->height * 4;
        bool fits =
            image->width <= 0x7fffffff && image->height <= 0x7fffffff && Wide{image->width} * 4 <= 0x7fffffff;
        bool picture = fits && image->width > 0 && image->height > 0 && bytes == image->rgba.size();
        check(layout.ok() == picture, "a layout exactly for pictures the toolkit can hold");
        if (layout) {
          check(layout->width == static_cast<int>(image->width) &&
                    layout->height == static_cast<int>(image->height) &&
                    Wide{static_cast<unsigned>(layout->stride)} == Wide{image->width} * 4 &&
                    layout->bytes == bytes,
                "the layout holds the exact sizes");
          return;
        }
        const auto& message = layout.error().message;
        check(message.starts_with(fits ? "menu error: the icon has " : "menu error: the icon's "),
              "a wrong byte count or a size too large, each with its text", message);
      },
      [](const Json&, const std::string&) {});
}
