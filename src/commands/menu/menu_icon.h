#pragma once

#include <string_view>
#include <variant>

#include "commands/image/image.h"
#include "support/decode.h"
#include "support/rgba_layout.h"

namespace veltrane {

// Icon names of other desktops that pages may use. Accepted here and shown as no icon.
// clang-format off
#define VELTRANE_NATIVE_ICONS(X)                                                                             \
  X(Add) X(Advanced) X(Bluetooth) X(Bookmarks) X(Caution)                                                    \
  X(ColorPanel) X(ColumnView) X(Computer) X(EnterFullScreen) X(Everyone)                                     \
  X(ExitFullScreen) X(FlowView) X(Folder) X(FolderBurnable) X(FolderSmart)                                   \
  X(FollowLinkFreestanding) X(FontPanel) X(GoLeft) X(GoRight) X(Home)                                        \
  X(IChatTheater) X(IconView) X(Info) X(InvalidDataFreestanding) X(LeftFacingTriangle)                       \
  X(ListView) X(LockLocked) X(LockUnlocked) X(MenuMixedState) X(MenuOnState)                                 \
  X(MobileMe) X(MultipleDocuments) X(Network) X(Path) X(PreferencesGeneral)                                  \
  X(QuickLook) X(RefreshFreestanding) X(Refresh) X(Remove) X(RevealFreestanding)                             \
  X(RightFacingTriangle) X(Share) X(Slideshow) X(SmartBadge) X(StatusAvailable)                              \
  X(StatusNone) X(StatusPartiallyAvailable) X(StatusUnavailable) X(StopProgressFreestanding) X(StopProgress) \
  X(TrashEmpty) X(TrashFull) X(User) X(UserAccounts) X(UserGroup)                                            \
  X(UserGuest)
// clang-format on

enum class NativeIcon {
#define VELTRANE_ENUMERATOR(name) name,
  VELTRANE_NATIVE_ICONS(VELTRANE_ENUMERATOR)
#undef VELTRANE_ENUMERATOR
};

std::string_view to_string(NativeIcon icon);

// An item icon: a native icon name first, otherwise any image argument form.
struct MenuIconValue {
  std::variant<NativeIcon, ImageArgument> value;
};

template <>
struct Decoder<MenuIconValue> {
  static Result<MenuIconValue> decode(const Json& value);
};
template <>
struct TypeWords<MenuIconValue> {
  static constexpr std::string_view text =
      "string (a native icon name) or an image (pixels object or image resource id)";
};

// How the toolkit holds an icon's pixels, once they make a picture: both sides positive and
// within the toolkit's limits, and exactly width x height x 4 bytes. Failures are menu errors
// that name the sizes the page gave.
Result<RgbaLayout> icon_pixel_layout(const ImageData& image);
inline constexpr std::string_view kIconTooLargeText =
    "the icon's {}x{} RGBA pixels are more than an image can hold";
inline constexpr std::string_view kIconSizeMismatchText =
    "the icon has {} bytes of pixels, but {}x{} RGBA pixels take {}";

}  // namespace veltrane
