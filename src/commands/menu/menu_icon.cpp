/*
 * Decodes icon arguments and checks raw pixels before they become a picture. A string is tried as
 * a native icon name first; whatever does not match, unknown names included, goes to the image
 * decoder, whose failure is reported as no matching variant.
 */
#include "commands/menu/menu_icon.h"

#include <optional>

#include <fmt/format.h>

#include "commands/menu/menu_errors.h"

namespace veltrane {
namespace {

struct IconName {
  NativeIcon icon;
  std::string_view name;
};

// Expanded from the list that also makes the enum, so names and enumerators stay in step.
constexpr IconName icon_names[] = {
#define VELTRANE_ICON_NAME(name) {NativeIcon::name, #name},
    VELTRANE_NATIVE_ICONS(VELTRANE_ICON_NAME)
#undef VELTRANE_ICON_NAME
};

std::optional<NativeIcon> find_icon(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  for (const auto& entry : icon_names)
    if (entry.name == value.get_ref<const std::string&>()) return entry.icon;
  return std::nullopt;
}

}  // namespace

std::string_view to_string(NativeIcon icon) {
  for (const auto& entry : icon_names)
    if (entry.icon == icon) return entry.name;
  return {};
}

Result<MenuIconValue> Decoder<MenuIconValue>::decode(const Json& value) {
  if (auto icon = find_icon(value)) return MenuIconValue{*icon};
  auto image = veltrane::decode<ImageArgument>(value);
  if (!image) return no_matching_variant("MenuIcon");
  return MenuIconValue{std::move(image).value()};
}

Result<RgbaLayout> icon_pixel_layout(const ImageData& image) {
  auto layout = rgba_layout(image.width, image.height);
  if (!layout) return menu_error(fmt::format(kIconTooLargeText, image.width, image.height));
  // A 2x2 icon needs exactly 16 bytes, and a zero side is reported with the mismatch text.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != layout->bytes)
    return menu_error(
        fmt::format(kIconSizeMismatchText, image.rgba.size(), image.width, image.height, layout->bytes));
  return *layout;
}

}  // namespace veltrane
