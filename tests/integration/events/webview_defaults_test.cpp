/*
 * Checks what a web view gets without special settings: which engine features are on, both in
 * WebKit's settings and as the page sees them, and that pages cannot open further windows.
 */
#include <webkit2/webkit2.h>

#include "harness.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using WebviewDefaults = ShellTest;

TEST_F(WebviewDefaults, NoDeveloperToolsAndTheEnginesMediaAndPageCacheOn) {
  start();
  auto* view = static_cast<WebKitWebView*>(app().webview("main")->native_handle());
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_TRUE(webkit_settings_get_enable_webgl(settings));
  EXPECT_TRUE(webkit_settings_get_enable_webaudio(settings));
  EXPECT_TRUE(webkit_settings_get_enable_page_cache(settings));
  // typeof gives "undefined" for a missing name instead of throwing, so a lacking interface shows
  // up as a wrong value, not as a script error.
  auto page = run_js("return [typeof AudioContext, typeof WebGLRenderingContext];");
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(page.value, Json::array({"function", "function"}));
}

TEST_F(WebviewDefaults, APageAskingForANewWindowGetsNone) {
  server().add("/other", "<!doctype html><title>other</title>");
  start();
  auto opened = run_js("return window.open('/other') === null;");
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.value, true);
  // The null seen by the page is not enough: the application must also still have just its one
  // window.
  EXPECT_EQ(app().windows().size(), 1u);
}

}  // namespace
}  // namespace veltrane::testing
