#pragma once

#include <string>
#include <string_view>

#include "../harness.h"
#include "bridge/bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {

// A shell test that shows the main web view a hostile page and then checks that the shell still
// serves the legitimate page at "/".
class HostileTest : public ShellTest {
 protected:
  void SetUp() override { start(test_page("<p>legitimate</p>")); }

  // Loads `html` from `path` of the page's own server (a page of local origin).
  void visit(const std::string& path, std::string_view html) {
    server().add(path, std::string(html));
    app().webview("main")->load(server().url(path));
    ASSERT_TRUE(wait_for_load());
  }

  // Back on the legitimate page: granted calls and events work as before.
  void expect_legitimate_page_served() {
    app().webview("main")->load(server().url("/"));
    ASSERT_TRUE(wait_for_load());
    EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
    EXPECT_EQ(invoke("plugin:path|join", Json{{"paths", {"/still", "served"}}}).value, "/still/served");
    auto event = run_js(
        "const internals = window.__SHELL_INTERNALS__;"
        "const got = new Promise((resolve) => internals.invoke('plugin:event|listen', {event: "
        "'hostile:after',"
        " target: {kind: 'Any'}, handler: internals.transformCallback((envelope) => "
        "resolve(envelope.payload))})"
        ".then(() => internals.invoke('plugin:event|emit', {event: 'hostile:after', payload: 'fine'})));"
        "return await got;");
    EXPECT_EQ(event.value, "fine") << event.error;
  }
};

}  // namespace veltrane::testing
