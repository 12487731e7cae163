// The drag-region page script in the real web view: which presses it takes, and what they do.
#include <gtk/gtk.h>

#include "shell/window.h"
#include "window/window_test.h"

namespace veltrane::testing {
namespace {

// `press(id, init)` dispatches a mousedown on the element and answers whether the drag script took
// it (it cancels every press that it turns into a window command). Refused commands land in
// `rejections`, since the script does not await them.
constexpr const char* kPage = R"html(<!doctype html>
<title>drag regions</title>
<div id="stage"></div>
<script>
  window.rejections = [];
  window.addEventListener('unhandledrejection', (event) => window.rejections.push(String(event.reason)));
  window.press = (id, init = {}) => {
    const root = document.getElementById(id) || document.getElementById('host').shadowRoot.getElementById(id);
    const event = new MouseEvent('mousedown',
        Object.assign({ bubbles: true, cancelable: true, composed: true, button: 0, detail: 1 }, init));
    return !root.dispatchEvent(event);
  };
</script>)html";

// Scripts run through `page` share the document that `start(kPage)` loaded, so the `press` helper
// and the `rejections` list defined there are at hand in each of them.
class DragRegion : public WindowTest {
 protected:
  // Runs `body` as the inside of an async function, so it may `await` and must `return` its
  // answer. A script error is recorded as a failure along with the script's text, but the test
  // goes on with whatever value came back.
  Json page(const std::string& body) {
    auto result = run_js(body);
    EXPECT_TRUE(result.ok) << body << ": " << result.error;
    return result.value;
  }
};

TEST_F(DragRegion, WhichPressesStartAWindowCommand) {
  start(kPage);
  // `html` becomes the content of the stage and must hold an element with the id `t`, the one
  // pressed; `init` is JavaScript source that overrides the defaults of `press` (button 0, detail
  // 1).
  struct Case {
    const char* html;
    const char* init;
    bool taken;
  };
  // A bare or "true" attribute takes only presses on the element itself, while "deep" also takes
  // those on its descendants. The walk up from the pressed element ends without a command at a
  // "false" region or at something interactive (a button, a link, a label, `tabindex="0"`,
  // `role="tab"`), unless that element carries the attribute itself. An unknown value such as
  // "maybe" counts as no attribute, so the "deep" ancestor still decides.
  const Case cases[] = {
      {R"(<div id="t" data-shell-drag-region></div>)", "{}", true},
      {R"(<div id="t" data-shell-drag-region="true"></div>)", "{}", true},
      {R"(<div data-shell-drag-region><span id="t">text</span></div>)", "{}", false},
      {R"(<div data-shell-drag-region="true"><span id="t">text</span></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><span><b id="t">text</b></span></div>)", "{}", true},
      {R"(<div data-shell-drag-region="deep"><button id="t">ok</button></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><button><i id="t">ok</i></button></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><button id="t" data-shell-drag-region>ok</button></div>)", "{}",
       true},
      {R"(<div data-shell-drag-region="deep"><div data-shell-drag-region="false"><p id="t">x</p></div></div>)",
       "{}", false},
      {R"(<div data-shell-drag-region="deep"><p id="t" data-shell-drag-region="maybe">x</p></div>)", "{}",
       true},
      {R"(<div data-shell-drag-region="deep"><p id="t" tabindex="0">x</p></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><p id="t" tabindex="-1">x</p></div>)", "{}", true},
      {R"(<div data-shell-drag-region="deep"><p id="t" role="tab">x</p></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><p id="t" role="note">x</p></div>)", "{}", true},
      {R"(<div data-shell-drag-region="deep"><p id="t" contenteditable>x</p></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><p id="t" contenteditable="false">x</p></div>)", "{}", true},
      {R"(<div data-shell-drag-region="deep"><a id="t" href="#">x</a></div>)", "{}", false},
      {R"(<div data-shell-drag-region="deep"><label id="t">x</label></div>)", "{}", false},
      {R"(<div id="t">plain</div>)", "{}", false},
      {R"(<div id="t" data-shell-drag-region="deep"></div>)", "{button: 2}", false},
      {R"(<div id="t" data-shell-drag-region="deep"></div>)", "{button: 1}", false},
      {R"(<div id="t" data-shell-drag-region="deep"></div>)", "{detail: 3}", false},
      {R"(<div id="t" data-shell-drag-region="deep"></div>)", "{detail: 0}", false},
  };
  for (const auto& c : cases) {
    // `dump()` turns the markup into a quoted JavaScript string, whereas `init` goes in raw
    // because `{button: 2}` is an object literal and not JSON. Each assignment replaces the
    // previous case's elements, so `t` stays unique.
    auto taken = page(std::string("document.getElementById('stage').innerHTML = ") + Json(c.html).dump() +
                      "; return press('t', " + c.init + ");");
    EXPECT_EQ(taken, c.taken) << c.html << " " << c.init;
  }
}

TEST_F(DragRegion, TheWalkCrossesShadowRoots) {
  start(kPage);
  // The attribute sits on the host, outside the shadow tree, so the press on `inner` is taken only
  // if the walk goes on from the shadow root to its host. The root has to be open for `press` to
  // find `inner` through `host.shadowRoot`.
  auto taken = page(
      "const host = document.createElement('div'); host.id = 'host';"
      "host.setAttribute('data-shell-drag-region', 'deep'); document.body.append(host);"
      "host.attachShadow({mode: 'open'}).innerHTML = '<span id=\"inner\">x</span>';"
      "return press('inner');");
  EXPECT_EQ(taken, true);
}

TEST_F(DragRegion, APressStopsThePagesOwnHandlers) {
  start(kPage);
  // The event bubbles, so a press that the script left alone or let travel on would reach this
  // document listener and give 1.
  auto seen = page(
      "document.getElementById('stage').innerHTML = '<div id=\"t\" data-shell-drag-region></div>';"
      "let heard = 0; document.addEventListener('mousedown', () => heard++);"
      "press('t'); return heard;");
  EXPECT_EQ(seen, 0);
}

TEST_F(DragRegion, ASinglePressIsRefusedAndOnlyRejectsInThePage) {
  start(kPage);
  settle();
  // The refusal arrives after `press` has returned, hence the polling every 10 ms.
  auto rejection = page(
      "document.getElementById('stage').innerHTML = '<div id=\"t\" data-shell-drag-region=\"deep\"></div>';"
      "press('t');"
      "while (rejections.length === 0) await new Promise((resolve) => setTimeout(resolve, 10));"
      "return rejections;");
  EXPECT_EQ(rejection, Json::array({"Command plugin:window|start_dragging not allowed by ACL"}));
  EXPECT_FALSE(gtk_window_is_maximized(native()));
}

TEST_F(DragRegion, ADoublePressTogglesMaximize) {
  start(kPage);
  settle();
  // One event with `detail: 2` stands for the second press of a double click. The same script
  // serves both ways, first to maximize and then to restore.
  const std::string double_press =
      "document.getElementById('stage').innerHTML = '<header id=\"bar\" data-shell-drag-region>bar</header>';"
      "return press('bar', {detail: 2});";
  EXPECT_EQ(page(double_press), true);
  ASSERT_TRUE(wait_until([&] { return gtk_window_is_maximized(native()); }));
  // The page must have left its starting width before the second press, so that the press meets
  // the maximized layout.
  wait_for_page_width_other_than(1280);
  EXPECT_EQ(page(double_press), true);
  ASSERT_TRUE(wait_until([&] { return !gtk_window_is_maximized(native()); }));
  // A drag attempt would have left its refusal here, as a single press does, so the empty list
  // shows that the double presses sent only permitted commands.
  EXPECT_EQ(page("return rejections;"), Json::array());
}

}  // namespace
}  // namespace veltrane::testing
