/*
 * Covers the two steps from a JSON value to image pixels. decode<ImageArgument> chooses a form
 * from the shape of the JSON, and resolve_image then gives pixels or an error that depends on that
 * form. Pixels given directly and the id of a stored ImageResource resolve; a file path or encoded
 * bytes decode well but end in an error at the second step.
 */
#include "commands/image/image.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace veltrane {
namespace {

using Form = ImageArgument::Form;

// An empty array still counts as encoded bytes, and an unknown key such as extra is ignored. The
// pixel count is not compared with the size at this stage: an empty rgba list with a 2 by 3 size
// is accepted.
TEST(ImageArgument, TriesTheFormsInOrder) {
  struct Case {
    const char* json;
    Form form;
  };
  const Case cases[] = {
      {R"("icon.png")", Form::FilePath},
      {"[137, 80, 78, 71]", Form::EncodedBytes},
      {"[]", Form::EncodedBytes},
      {"7", Form::ResourceId},
      {R"({"rgba": [1, 2, 3, 4], "width": 1, "height": 1})", Form::Pixels},
      {R"({"rgba": [], "width": 2, "height": 3, "extra": true})", Form::Pixels},
  };
  for (const auto& c : cases) {
    auto argument = decode<ImageArgument>(Json::parse(c.json));
    ASSERT_TRUE(argument) << c.json;
    EXPECT_EQ(argument->form, c.form) << c.json;
  }
}

TEST(ImageArgument, KeepsTheValueOfEachForm) {
  auto path = decode<ImageArgument>(Json("a/b.png"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->path, "a/b.png");
  auto bytes = decode<ImageArgument>(Json::parse("[1, 255]"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->encoded, (Bytes{1, 255}));
  // The largest u32 must survive as an id; one more, 4294967296, fits no form.
  auto rid = decode<ImageArgument>(Json(4294967295u));
  ASSERT_TRUE(rid);
  EXPECT_EQ(rid->rid, 4294967295u);
  auto pixels = decode<ImageArgument>(Json::parse(R"({"rgba": [9, 8], "width": 5, "height": 6})"));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->pixels.rgba, (Bytes{9, 8}));
  EXPECT_EQ(pixels->pixels.width, 5u);
  EXPECT_EQ(pixels->pixels.height, 6u);
}

// Several values miss a form narrowly: 256 is too big for a byte, 1.5 and -1 are no u32, and the
// objects lack height, have a negative width or give rgba as text. The page is told of no single
// attempt, just that none fitted.
TEST(ImageArgument, ValuesThatFitNoFormGetOneMessage) {
  for (const char* json :
       {"[256]", R"(["a"])", "-1", "1.5", "4294967296", "true", "null", R"({"rgba": [1], "width": 1})",
        R"({"rgba": [1], "width": -1, "height": 1})", R"({"rgba": "abc", "width": 1, "height": 1})"}) {
    auto argument = decode<ImageArgument>(Json::parse(json));
    ASSERT_FALSE(argument) << json;
    EXPECT_EQ(argument.error().message, "data did not match any variant of untagged enum Image") << json;
  }
}

// A resource of another type, for the case of an id that exists but does not belong to an image.
struct NotAnImage : Resource {};

TEST(ResolveImage, GivesPixelsOrTheFormsMessage) {
  ResourceStore store;
  auto stored = store.add(std::make_shared<ImageResource>(ImageData{{1, 2, 3, 4}, 1, 1}));
  auto other = store.add(std::make_shared<NotAnImage>());

  // The form is not set, so this case relies on a default-built argument having the pixel form.
  ImageArgument pixels;
  pixels.pixels = ImageData{{5, 6}, 10, 20};  // lengths are not checked here
  auto direct = resolve_image(pixels, store);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->rgba, (Bytes{5, 6}));
  EXPECT_EQ(direct->width, 10u);

  ImageArgument by_id;
  by_id.form = Form::ResourceId;
  by_id.rid = stored;
  auto found = resolve_image(by_id, store);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->rgba, (Bytes{1, 2, 3, 4}));

  struct Failure {
    Form form;
    ResourceId rid;
    std::string message;
  };
  // Finds an id that neither add returned. If stored is 5 and other is 6, it is 7; if other is 9,
  // it is 6.
  ResourceId absent = stored + 1 == other ? stored + 2 : stored + 1;
  const Failure failures[] = {
      {Form::ResourceId, absent, fmt::format("The resource id {} is invalid.", absent)},
      {Form::ResourceId, other, fmt::format("The resource id {} is invalid.", other)},
      {Form::FilePath, 0, "expected RGBA image data, found a file path"},
      {Form::EncodedBytes, 0, "expected RGBA image data, found raw bytes"},
  };
  for (const auto& f : failures) {
    ImageArgument argument;
    argument.form = f.form;
    argument.rid = f.rid;
    auto image = resolve_image(argument, store);
    ASSERT_FALSE(image) << f.message;
    EXPECT_EQ(image.error().message, f.message);
  }
}

}  // namespace
}  // namespace veltrane
