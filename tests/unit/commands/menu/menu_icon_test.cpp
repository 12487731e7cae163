/*
 * Covers how a menu icon is read from JSON and how its pixels are checked. decode<MenuIconValue>
 * tries the exact native icon names first and then the ImageArgument forms, so a string that is no
 * native name becomes a file path and not an error. icon_pixel_layout refuses sizes an image can't
 * hold, then compares the buffer with the bytes that width and height call for, and returns the
 * stride and byte count.
 */
#include "commands/menu/menu_icon.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(MenuIconValue, NativeNamesComeBeforeImages) {
  for (const char* name : {"Add", "FollowLinkFreestanding", "IChatTheater", "UserGuest"}) {
    auto icon = decode<MenuIconValue>(Json(name));
    ASSERT_TRUE(icon) << name;
    ASSERT_TRUE(std::holds_alternative<NativeIcon>(icon->value)) << name;
    EXPECT_EQ(to_string(std::get<NativeIcon>(icon->value)), name);
  }
}

TEST(MenuIconValue, AnythingElseIsAnImageArgument) {
  struct Case {
    Json value;
    ImageArgument::Form form;
  };
  // Native names are case-sensitive: "add" is not Add and falls through to a path.
  const Case cases[] = {
      {Json("add"), ImageArgument::Form::FilePath},
      {Json("/usr/share/icons/a.png"), ImageArgument::Form::FilePath},
      {Json::parse("[137, 80, 78, 71]"), ImageArgument::Form::EncodedBytes},
      {Json(42), ImageArgument::Form::ResourceId},
      {Json::parse(R"({"rgba": [0, 0, 0, 255], "width": 1, "height": 1})"), ImageArgument::Form::Pixels},
  };
  for (const auto& c : cases) {
    auto icon = decode<MenuIconValue>(c.value);
    ASSERT_TRUE(icon) << c.value.dump();
    ASSERT_TRUE(std::holds_alternative<ImageArgument>(icon->value)) << c.value.dump();
    EXPECT_EQ(std::get<ImageArgument>(icon->value).form, c.form) << c.value.dump();
  }
}

// When both attempts fail, the message names MenuIcon. The image decoder's own text, which names
// Image, must not show through.
TEST(MenuIconValue, NeitherFails) {
  for (const auto& value : {Json(true), Json::parse(R"({"width": 1})"), Json(-1), Json::parse("[256]")}) {
    auto icon = decode<MenuIconValue>(value);
    ASSERT_FALSE(icon) << value.dump();
    EXPECT_EQ(icon.error().message, "data did not match any variant of untagged enum MenuIcon");
  }
}

TEST(MenuIcon, PixelLayoutChecksSizesWithoutWrapping) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t bytes;
    const char* error;  // null: a picture
  };
  // At 4 bytes a pixel, 2x3 takes 24 bytes, so 23 is one short. A zero side is an error even
  // though 0 bytes were given and 0 are needed. In the last row one line takes 536870912 x 4 =
  // 2^31 bytes, one more than an int stride can hold, so it fails although the image is a single
  // pixel high.
  const Case cases[] = {
      {2, 3, 24, nullptr},
      {2, 3, 23, "menu error: the icon has 23 bytes of pixels, but 2x3 RGBA pixels take 24"},
      {0, 3, 0, "menu error: the icon has 0 bytes of pixels, but 0x3 RGBA pixels take 0"},
      // 2^31 x 2^31 x 4 is 2^64, which a 64-bit product wraps to 0.
      {2147483648u, 2147483648u, 0,
       "menu error: the icon's 2147483648x2147483648 RGBA pixels are more than an image can hold"},
      {4294967295u, 4294967295u, 0,
       "menu error: the icon's 4294967295x4294967295 RGBA pixels are more than an image can hold"},
      {536870912, 1, 0, "menu error: the icon's 536870912x1 RGBA pixels are more than an image can hold"},
  };
  for (const auto& c : cases) {
    // The round brackets make c.bytes copies of the fill byte; braces would make a list of two
    // elements.
    ImageData image{Bytes(c.bytes, 0x7f), c.width, c.height};
    auto layout = icon_pixel_layout(image);
    if (!c.error) {
      ASSERT_TRUE(layout) << layout.error().message;
      EXPECT_EQ(layout->stride, static_cast<int>(c.width * 4));
      EXPECT_EQ(layout->bytes, c.bytes);
    } else {
      ASSERT_FALSE(layout) << c.width << "x" << c.height;
      EXPECT_EQ(layout.error().message, c.error);
    }
  }
}

}  // namespace
}  // namespace veltrane
