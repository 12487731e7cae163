/*
 * Drives the image commands from the page and checks how resource ids behave from creation through
 * reading back to closing. Tests take an id from rid_of() and pass it to later commands; invalid()
 * builds the rejection expected when an id is closed, names another kind of entry or belongs to
 * another web view. Some tests put entries straight into the tables of a web view, a window or the
 * application, to set up cases that the page's own image calls do not produce.
 */
#include <memory>
#include <string>

#include "commands/image/image.h"
#include "harness.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using ImageFamily = ShellTest;

std::string invalid(ResourceId rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

// Uses EXPECT because the ASSERT macros need a function that returns void. The type is tested
// again before get(), which would throw on a null value; a failed call therefore yields 0 and the
// test runs on to report more.
ResourceId rid_of(const JsResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.value.is_number_unsigned()) << result.value.dump();
  return result.value.is_number_unsigned() ? result.value.get<ResourceId>() : 0;
}

TEST_F(ImageFamily, NewImagesKeepTheirSizeAndBytesUnchecked) {
  start();
  // Five bytes for a 2x3 picture: the family does not check the length.
  auto rid = rid_of(invoke("plugin:image|new", {{"rgba", {1, 2, 3, 4, 255}}, {"width", 2}, {"height", 3}}));
  auto size = invoke("plugin:image|size", {{"rid", rid}});
  ASSERT_TRUE(size.ok) << size.error;
  EXPECT_EQ(size.value, Json::parse(R"({"width": 2, "height": 3})"));
  // The page turns the buffer into a plain array first, since run_js() sends results as JSON and
  // an ArrayBuffer would arrive there as an empty object.
  auto bytes = run_js("const buffer = await window.__SHELL_INTERNALS__.invoke('plugin:image|rgba', {rid: " +
                      std::to_string(rid) +
                      "}); return [buffer instanceof ArrayBuffer, Array.from(new Uint8Array(buffer))];");
  ASSERT_TRUE(bytes.ok) << bytes.error;
  EXPECT_EQ(bytes.value, Json::parse("[true, [1, 2, 3, 4, 255]]"));
}

// Moves 1024 * 1024 * 4 = 4194304 bytes each way and compares hashes computed in the page, so the
// pixels never pass through a JSON result. The fill adds i >> 12, which makes byte 4096 a 1 where
// byte 0 is 0: neighbouring 4 KiB blocks differ, and swapping two of them changes the data being
// hashed.
TEST_F(ImageFamily, LargeImageRoundTripsIntact) {
  start();
  // Three steps, so that each stays well inside the per-script deadline on a slow machine.
  auto made = run_js(R"(
    const pixels = new Uint8Array(1024 * 1024 * 4);
    for (let i = 0; i < pixels.length; i++) pixels[i] = (i * 31 + (i >> 12)) & 255;
    window.checksum = (bytes) => {
      let hash = 2166136261;
      for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 16777619) >>> 0;
      return hash;
    };
    window.pixels = pixels;
    return checksum(pixels);
  )");
  ASSERT_TRUE(made.ok) << made.error;
  // The pixels and the checksum function were stored on `window` because each run_js() body is a
  // function of its own, whose locals are gone when it returns.
  auto rid = rid_of(run_js(
      "return await window.__SHELL_INTERNALS__.invoke('plugin:image|new', {rgba: window.pixels, width: 1024, "
      "height: 1024});"));
  auto back =
      run_js("const buffer = await window.__SHELL_INTERNALS__.invoke('plugin:image|rgba', {rid: " +
             std::to_string(rid) + "}); return [buffer.byteLength, checksum(new Uint8Array(buffer))];");
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.value, Json::array({4 * 1024 * 1024, made.value}));
}

TEST_F(ImageFamily, ClosedImagesAreGone) {
  start();
  // An empty 0x0 picture is enough here, as only the life of its id matters.
  auto rid = rid_of(invoke("plugin:image|new", {{"rgba", Json::array()}, {"width", 0}, {"height", 0}}));
  auto first = invoke("plugin:resources|close", {{"rid", rid}});
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.value, nullptr);
  for (const char* command : {"plugin:resources|close", "plugin:image|size", "plugin:image|rgba"}) {
    auto again = invoke(command, {{"rid", rid}});
    EXPECT_FALSE(again.ok) << command;
    EXPECT_EQ(again.error, invalid(rid)) << command;
  }
}

TEST_F(ImageFamily, AnIdThatNamesSomethingElseIsNoImage) {
  start();
  // A plain Resource sits in the same table as the images, so the id does exist; the lookup has to
  // fail on the type and still give the text used for a missing id.
  auto other = app().webview("main")->resources().add(std::make_shared<Resource>());
  for (const char* command : {"plugin:image|size", "plugin:image|rgba"}) {
    auto result = invoke(command, {{"rid", other}});
    EXPECT_FALSE(result.ok) << command;
    EXPECT_EQ(result.error, invalid(other)) << command;
  }
  // "close" takes any kind of entry.
  auto closed = invoke("plugin:resources|close", {{"rid", other}});
  EXPECT_TRUE(closed.ok) << closed.error;
}

TEST_F(ImageFamily, CloseLooksInTheWebviewThenTheWindowThenTheApplication) {
  start();
  // Neither entry is in the calling web view's table, so the close succeeds only if the search
  // goes on to the window and then to the application.
  auto in_window = app().window("main")->resources().add(std::make_shared<Resource>());
  auto in_app = app().resources().add(std::make_shared<Resource>());
  for (ResourceId rid : {in_window, in_app}) {
    auto first = invoke("plugin:resources|close", {{"rid", rid}});
    EXPECT_TRUE(first.ok) << first.error;
    // in_app is still open when in_window is closed for the second time, so this rejection also
    // needs the two ids to differ.
    auto second = invoke("plugin:resources|close", {{"rid", rid}});
    EXPECT_EQ(second.error, invalid(rid));
  }
  // The empty tables show that the entries were really removed from their owners.
  EXPECT_EQ(app().window("main")->resources().size(), 0u);
  EXPECT_EQ(app().resources().size(), 0u);
}

TEST_F(ImageFamily, AnotherWebviewsImagesAreInvalidHere) {
  start();
  // A copy of the first configured window, so the second one loads the same page; only the label
  // has to change.
  WindowDefinition definition = app().context().settings.app.windows.front();
  definition.label = "other";
  ASSERT_TRUE(app().create_window(definition));
  ASSERT_TRUE(wait_for_load("other"));
  auto other = app().webview("other");
  // The other window's page holds no grant, so its image is put into its table directly.
  auto rid = other->resources().add(std::make_shared<ImageResource>(ImageData{{1, 2, 3, 4}, 1, 1}));
  for (const char* command : {"plugin:image|size", "plugin:image|rgba", "plugin:resources|close"}) {
    auto result = invoke(command, {{"rid", rid}});
    EXPECT_FALSE(result.ok) << command;
    EXPECT_EQ(result.error, invalid(rid)) << command;
  }
  // The refused close must also leave the owner's entry in place.
  EXPECT_NE(other->resources().get_as<ImageResource>(rid), nullptr);
}

TEST_F(ImageFamily, ArgumentFailures) {
  start();
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // The numbers lie just outside the accepted ranges: 256 is one above the u8 maximum of 255, and
  // -1 is one below the u32 minimum of 0. A string is refused even when it reads as a number, as
  // "1" does.
  const Case cases[] = {
      {"plugin:image|new",
       {{"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: command new missing required key rgba"},
      {"plugin:image|new",
       {{"rgba", {256}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {"plugin:image|new",
       {{"rgba", Json::array()}, {"width", -1}, {"height", 1}},
       "invalid args `width` for command `new`: invalid value: integer `-1`, expected u32"},
      {"plugin:image|size",
       {{"rid", "1"}},
       "invalid args `rid` for command `size`: invalid type: string \"1\", expected u32"},
      {"plugin:resources|close", Json::object(),
       "invalid args `rid` for command `close`: command close missing required key rid"},
  };
  for (const auto& c : cases) {
    auto result = invoke(c.command, c.args);
    EXPECT_FALSE(result.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(result.error, c.error) << c.command << " " << c.args.dump();
  }
}

TEST_F(ImageFamily, DecodingCommandsAreRejectedWithoutReadingArguments) {
  start();
  const char* const suffix =
      " command is only available when the `image-ico` or `image-png` image-decoding features are part of "
      "the build";
  for (const char* command : {"from_bytes", "from_path"}) {
    // No keys, an array and a text value for `bytes` must all give the same answer. A check of the
    // arguments ahead of the rejection would show up as an "invalid args" text for some of them.
    for (const Json& args : {Json::object(), Json::array({1, 2, 3}), Json{{"bytes", "nonsense"}}}) {
      auto result = invoke(std::string("plugin:image|") + command, args);
      EXPECT_FALSE(result.ok) << command;
      EXPECT_EQ(result.error, std::string("The `") + command + "`" + suffix) << command << " " << args.dump();
    }
  }
}

}  // namespace
}  // namespace veltrane::testing
