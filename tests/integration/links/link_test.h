#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge/bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {

// Every page of the app marks its document with a value drawn once, and keeps what its frames tell it.
inline std::string app_page(const std::string& body) {
  return "<!doctype html><html><head><meta charset=utf-8>" + std::string(kConsoleSpy) + "<script>"
         "window.__kept = String(Math.random()); window.__heard = [];"
         "window.addEventListener('message', (event) => window.__heard.push(event.data));"
         "</script><style>body { margin: 0 } a, button, iframe { display: block; width: 300px; height: 60px;"
         " margin: 0 0 10px; padding: 0; border: 0 }</style></head><body>" +
         body + "</body></html>";
}

// A page of the other origin that says so to its parent once loaded.
inline std::string frame_page(const std::string& name, const std::string& body) {
  return "<!doctype html><html><head><style>body { margin: 0 } a, button { display: block; width: 300px;"
         " height: 60px; margin: 0; padding: 0; border: 0 }</style></head><body>" +
         body + "<script>window.parent.postMessage('" + name + "', '*');</script></body></html>";
}

// The app's pages clicked as a user clicks them, with another origin to leave for.
class LinkTest : public ShellTest {
 protected:
  void SetUp() override { start(); }

  WebKitWebView* view() { return static_cast<WebKitWebView*>(app().webview("main")->native_handle()); }
  std::string uri() {
    const char* address = webkit_web_view_get_uri(view());
    return address ? address : "";
  }

  // Shows `body` at `path` of the app's origin; answers the value that marks its document.
  std::string show(const std::string& path, const std::string& body) {
    server().add(path, app_page(body));
    app().webview("main")->load(server().url(path));
    EXPECT_TRUE(wait_for_load());
    auto mark = run_js("return window.__kept;");
    EXPECT_TRUE(mark.ok) << mark.error;
    return mark.value.is_string() ? mark.value.get<std::string>() : "";
  }

  // Until a frame of the shown document has said `word`.
  bool heard(const std::string& word) {
    auto said = run_js("await window.__until(() => window.__heard.includes(" + Json(word).dump() + "));");
    return said.ok;
  }

  // A real click at the middle of what `selector` finds in the shown document, moved by `dx`, `dy`.
  bool click_on(const std::string& selector, int dx = 0, int dy = 0) {
    auto box = run_js("const r = document.querySelector(" + Json(selector).dump() +
                      ").getBoundingClientRect();"
                      " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
    if (!box.ok) {
      ADD_FAILURE() << box.error;
      return false;
    }
    return click_at(GTK_WIDGET(view()), box.value[0].get<int>() + dx, box.value[1].get<int>() + dy);
  }

  // The app still shows the document marked `mark`, at `address`, and nothing loads.
  void expect_app_unchanged(const std::string& mark, const std::string& address) {
    ASSERT_TRUE(wait_until([&] { return !webkit_web_view_is_loading(view()); }));
    EXPECT_EQ(uri(), address);
    EXPECT_EQ(run_js("return window.__kept;").value, mark);
  }

  PageServer m_other;
};

}  // namespace veltrane::testing
