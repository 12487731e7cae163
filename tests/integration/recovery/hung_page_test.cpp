/*
 * Makes the page's script thread hang and checks the info bar that the window then offers. Each
 * test marks the document, starts a busy loop in it, sends real input and waits for the notice to
 * appear. One path leaves through "Reload", which must give a new document; the other lets the
 * page finish, which must keep the old one. The test's own main loop keeps running meanwhile,
 * because the loop blocks the web process and not the shell. Long limits of 60 seconds bound the
 * waits, which end as soon as their condition holds.
 */
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "harness.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// spinForever never answers again; spinUntilReleased keeps the page's thread busy until the
// test serves "yes" at /released, asking for it with calls that block that thread too.
constexpr const char* kPage = R"(<!doctype html><title>hung</title><script>
window.spinForever = () => { for (;;) {} };
window.spinUntilReleased = () => {
  for (;;) {
    const request = new XMLHttpRequest();
    request.open('GET', '/released', false);
    request.send();
    if (request.responseText === 'yes') return;
    const until = Date.now() + 50;
    while (Date.now() < until) {}
  }
};
</script><p>hung</p>)";

// Searches direct children only and answers nullptr if none fits. The cast is unchecked, so `is`
// must accept nothing but widgets of type Widget.
template <typename Widget>
Widget* find_child(GtkWidget* container, bool (*is)(GtkWidget*)) {
  Widget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* it = children; it && !found; it = it->next)
    if (is(GTK_WIDGET(it->data))) found = reinterpret_cast<Widget*>(it->data);
  g_list_free(children);
  return found;
}

class HungPage : public ShellTest {
 protected:
  void SetUp() override {
    // The answer "no" is in place before the page loads, so a page that asks early keeps spinning.
    release(false);
    start(kPage);
    view = static_cast<WebKitWebView*>(app().webview("main")->native_handle());
    window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
    // The notice must already exist, hidden, when the window is new. The tests keep this one
    // pointer and follow its visibility.
    notice = find_child<GtkInfoBar>(GTK_WIDGET(app().window("main")->content_box()),
                                    [](GtkWidget* widget) -> bool { return GTK_IS_INFO_BAR(widget); });
    ASSERT_TRUE(notice) << "the window has no notice for a page that stops answering";
  }

  void release(bool released) {
    // Without no-store the page could be served a cached "no" and would spin on after the release.
    server().add("/released", released ? "yes" : "no", "text/plain", {{"Cache-Control", "no-store"}});
  }

  // Starts `spin` a moment after this call has its answer.
  void hang(const std::string& spin) {
    // The delay lets run_js get its answer before the loop starts. Called directly, the spin would
    // block the very reply this line waits for.
    ASSERT_TRUE(run_js("setTimeout(() => " + spin + "(), 300); return null;").ok);
    // Until the page answers no more: its scripts no longer run.
    ASSERT_TRUE(wait_until([&] { return !page_answers_within(1000ms); }, 60000ms));
  }

  // Whether a script sent to the page runs within `patience`, without failing the case if not.
  bool page_answers_within(std::chrono::milliseconds patience) {
    // The callback may come long after this function gave up waiting. It holds its own share of
    // the flag, so a late answer writes to live memory and not to a finished stack frame.
    auto answered = std::make_shared<bool>(false);
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          // Takes over the heap-allocated shared pointer, so it is deleted on every way out of the
          // callback.
          std::unique_ptr<std::shared_ptr<bool>> flag(static_cast<std::shared_ptr<bool>*>(data));
          if (JSCValue* value =
                  webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr))
            g_object_unref(value);
          **flag = true;
        },
        new std::shared_ptr<bool>(answered));
    // Completion is what counts: the flag is also set when the evaluation ends with an error. A
    // caller that needs a working script must check its value separately.
    return wait_until([&] { return *answered; }, patience);
  }

  // Not the exact opposite of notice_hidden: a notice set visible but not yet mapped is neither
  // shown nor hidden. Tests wait for the state they need instead of negating the other.
  bool notice_shown() { return gtk_widget_get_mapped(GTK_WIDGET(notice)); }
  bool notice_hidden() { return !gtk_widget_get_visible(GTK_WIDGET(notice)); }

  std::string notice_text() {
    auto* label = find_child<GtkLabel>(gtk_info_bar_get_content_area(notice),
                                       [](GtkWidget* widget) -> bool { return GTK_IS_LABEL(widget); });
    return label ? gtk_label_get_text(label) : "";
  }

  GtkWidget* button(const std::string& text) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_info_bar_get_action_area(notice)));
    GtkWidget* found = nullptr;
    for (GList* it = children; it && !found; it = it->next)
      if (GTK_IS_BUTTON(it->data) && text == gtk_button_get_label(GTK_BUTTON(it->data)))
        found = GTK_WIDGET(it->data);
    g_list_free(children);
    return found;
  }

  // What a user does to a page that seems frozen.
  struct Input {
    // The name appears in failure traces; `act` answers whether the input could be sent.
    const char* name;
    std::function<bool(HungPage&)> act;
  };
  static std::vector<Input> inputs() {
    return {
        {"a click into the page", [](HungPage& test) { return test.click(GTK_WIDGET(test.view)); }},
        {"a key press", [](HungPage& test) { return test.press_keys(test.window, "a"); }},
    };
  }

  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  GtkInfoBar* notice = nullptr;
};

TEST_F(HungPage, TheNoticeShowsWhenThePageStopsAnsweringAndOnlyReloadBringsTheAppBack) {
  VELTRANE_NEEDS_SEAT();
  for (const auto& input : inputs()) {
    SCOPED_TRACE(input.name);
    ASSERT_TRUE(run_js("window.oldDocument = true; return null;").ok);
    hang("spinForever");
    // A hang alone raises no notice. It takes input that the page leaves unanswered, which the
    // next step sends.
    EXPECT_TRUE(notice_hidden()) << "nobody has asked anything of the page yet";
    ASSERT_TRUE(input.act(*this));
    ASSERT_TRUE(wait_until([&] { return notice_shown(); }, 60000ms));
    EXPECT_EQ(notice_text(), "The page is not responding.");
    ASSERT_TRUE(button("Wait"));
    ASSERT_TRUE(button("Reload"));
    // Waiting for a page that never answers brings the notice back.
    ASSERT_TRUE(click(button("Wait")));
    ASSERT_TRUE(wait_until([&] { return notice_hidden(); }, 60000ms));
    ASSERT_TRUE(wait_until([&] { return notice_shown(); }, 60000ms));

    ASSERT_TRUE(click(button("Reload")));
    ASSERT_TRUE(wait_until([&] { return notice_hidden(); }, 60000ms));
    // The order matters: run_js is reached only after loading has ended and the page has answered
    // a trivial script. The mark from before the hang must be missing, which proves a new
    // document.
    ASSERT_TRUE(wait_until(
        [&] {
          return !webkit_web_view_is_loading(view) && page_answers_within(5000ms) &&
                 run_js("return window.oldDocument === undefined;").value == Json(true);
        },
        60000ms));
    // A shell command from the new page shows that the bridge works again, not just plain script.
    auto version = invoke("plugin:app|version");
    EXPECT_TRUE(version.ok) << version.error;
    EXPECT_TRUE(notice_hidden());
  }
}

// The page is left to finish: whether the user says "Wait" or not, the notice goes once the
// page answers again, and the document is the one that was there.
TEST_F(HungPage, APageLeftToFinishKeepsItsDocumentAndTheNoticeGoesByItself) {
  VELTRANE_NEEDS_SEAT();
  for (bool say_wait : {true, false}) {
    SCOPED_TRACE(say_wait ? "Wait clicked" : "nothing clicked");
    // The first round left "yes" at /released, which would end the second spin at once.
    release(false);
    ASSERT_TRUE(run_js("window.survivor = 'still here'; return null;").ok);
    hang("spinUntilReleased");
    ASSERT_TRUE(click(GTK_WIDGET(view)));
    ASSERT_TRUE(wait_until([&] { return notice_shown(); }, 60000ms));
    if (say_wait) {
      ASSERT_TRUE(click(button("Wait")));
      ASSERT_TRUE(wait_until([&] { return notice_hidden(); }, 60000ms));
    }
    release(true);
    // The notice may go only because the page is answering again, so that is established first.
    ASSERT_TRUE(wait_until([&] { return page_answers_within(1000ms); }, 60000ms));
    ASSERT_TRUE(wait_until([&] { return notice_hidden(); }, 60000ms));
    // The variable lives in the document, so a reload along the way would have lost it.
    auto survivor = run_js("return window.survivor;");
    EXPECT_EQ(survivor.value, Json("still here")) << survivor.error;
  }
}

}  // namespace
}  // namespace veltrane::testing
