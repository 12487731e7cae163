// The web processes' memory limit is taken once per process, by the first application that
// makes a web view; this binary holds the cases that need a small one.
#include <string>

#include <fmt/format.h>
#include <webkit2/webkit2.h>

#include "app/application_context_factory.h"
#include "app/shell_assembly.h"
#include "recovery_fixture.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLimitMiB = 512;
// What the page would hold without a limit: far above it, and still little for the machine
// should the limit fail.
constexpr std::uint32_t kWouldHoldMiB = 3 * kLimitMiB;

// Allocates and touches memory in steps, naming in its title how much it holds, and holds it
// once it has all of it.
std::string allocating_page() {
  return fmt::format(R"(<!doctype html><title>allocated 0</title><script>
const held = [];
let mib = 0;
function step() {{
  if (mib >= {0}) {{ document.title = 'holding ' + mib; return; }}
  const chunk = new Uint8Array(8 << 20);
  chunk.fill(mib & 255);
  held.push(chunk);
  mib += 8;
  document.title = 'allocated ' + mib;
  setTimeout(step, 20);
}}
step();
</script>)",
                     kWouldHoldMiB);
}

class MemoryLimit : public RecoveryTest {
 protected:
  void start_limited() {
    // Never from a cache: the reload after the end has to find the app itself.
    server().add("/", allocating_page(), "text/html", {{"Cache-Control", "no-store"}});
    auto settings = make_app_settings(server().url("/"));
    ASSERT_TRUE(settings) << settings.error().message;
    auto context = make_application_context(std::move(settings).value());
    ASSERT_TRUE(context) << context.error().message;
    auto builder = Application::Builder::create();
    ASSERT_TRUE(builder);
    builder->set_web_process_memory(WebProcessMemory{.limit_mib = kLimitMiB});
    install_bridge(*builder);
    auto app = builder->build(std::move(context).value());
    ASSERT_TRUE(app) << app.error().message;
    adopt(std::move(app).value());
    ASSERT_TRUE(this->app().start());
    view = static_cast<WebKitWebView*>(this->app().webview("main")->native_handle());
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, int reason, gpointer data) {
                       static_cast<MemoryLimit*>(data)->reasons.push_back(reason);
                     }),
                     this);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
                       const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
                       if (title && *title) static_cast<MemoryLimit*>(data)->last_title = title;
                     }),
                     this);
  }

  WebKitWebView* view = nullptr;
  std::vector<int> reasons;
  std::string last_title;
};

TEST_F(MemoryLimit, APageThatAllocatesWithoutEndIsEndedAtTheLimitAndTheAppComesBack) {
  start_limited();
  ASSERT_TRUE(wait_until([&] { return last_title.starts_with("allocated "); }, 60000ms)) << last_title;
  server().add("/", kHostedPage);
  ASSERT_TRUE(wait_until([&] { return !reasons.empty() || last_title.starts_with("holding "); }, 120000ms))
      << last_title;
  ASSERT_EQ(reasons, std::vector<int>{WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT})
      << "the page is still alive: " << last_title;
  std::uint32_t allocated = std::stoul(last_title.substr(std::string("allocated ").size()));
  EXPECT_LT(allocated, kWouldHoldMiB);
  EXPECT_GE(allocated, kLimitMiB / 4) << "ended long before it came near the limit";

  ASSERT_TRUE(showing(server().url("/"))) << uri();
  ASSERT_TRUE(wait_until([&] { return last_title == "hosted"; }, 60000ms)) << last_title;
  auto version = invoke("plugin:app|version");
  EXPECT_TRUE(version.ok) << version.error;
  EXPECT_EQ(version.value, Json("2.3.0"));
  EXPECT_EQ(reasons.size(), 1u) << "the app itself stays within the limit";
}

}  // namespace
}  // namespace veltrane::testing
