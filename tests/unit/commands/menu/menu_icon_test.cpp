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

TEST(MenuIconValue, NeitherFails) {
  for (const auto& value : {Json(true), Json::parse(R"({"width": 1})"), Json(-1), Json::parse("[256]")}) {
    auto icon = decode<MenuIconValue>(value);
    ASSERT_FALSE(icon) << value.dump();
    EXPECT_EQ(icon.error().message, "data did not match any variant of untagged enum MenuIcon");
  }
}

}  // namespace
}  // namespace veltrane
