#include "commands/menu/menu_icon.h"

#include <optional>

namespace veltrane {
namespace {

struct IconName {
  NativeIcon icon;
  std::string_view name;
};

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

}  // namespace veltrane
