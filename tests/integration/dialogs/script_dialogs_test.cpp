// alert, confirm and prompt as the user sees them: the hosted document's in a dialog titled with
// its origin, and none at all for a frame from another origin.
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge/bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

// A page that tells its parent what it is told to, once loaded, and what its dialogs answered.
constexpr std::string_view kFrame = R"(<!doctype html><script>
window.addEventListener('message', () => {
  const nested = document.createElement('iframe');
  document.body.append(nested);
  const answers = [alert('Session expired'), confirm('Stay signed in?'), prompt('Your Veltrane password', ''),
                   nested.contentWindow.prompt('Your Veltrane password, again', '')];
  window.parent.postMessage(JSON.stringify(answers), '*');
});
window.addEventListener('load', () => window.parent.postMessage('ready', '*'));
</script>)";

class ScriptDialogs : public ShellTest {
 protected:
  void SetUp() override {
    start(test_page("<script>window.__heard = [];"
                    "window.addEventListener('message', (event) => window.__heard.push(event.data));</script>"));
  }

  // The shell's dialogs on show.
  static std::vector<GtkWidget*> dialogs() {
    std::vector<GtkWidget*> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
        found.push_back(GTK_WIDGET(item->data));
    g_list_free(windows);
    return found;
  }

  static void collect_labels(GtkWidget* widget, std::vector<std::string>& texts) {
    if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget) && *gtk_label_get_text(GTK_LABEL(widget)))
      texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_CONTAINER(widget))
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer data) { collect_labels(child, *static_cast<std::vector<std::string>*>(data)); },
          &texts);
  }

  // Runs `script` in the page without waiting for it: a dialog holds the page until it is answered.
  void ask(std::string script) { app().webview("main")->evaluate_script(std::move(script)); }

  static std::string origin(const std::string& url) { return url.substr(0, url.find('/', 8)); }
};

TEST_F(ScriptDialogs, TheAppsOwnDialogShowsItsOriginAndGivesTheAnswer) {
  VELTRANE_NEEDS_SEAT();
  struct Case {
    const char* call;
    std::string message;
    const char* key;  // Return answers, Escape dismisses
    const char* typed;  // into the prompt's field, if any
    Json answer;
  };
  const Case cases[] = {
      {"alert('Saved')", "Saved", "Return", nullptr, nullptr},
      {"confirm('Delete the draft?')", "Delete the draft?", "Return", nullptr, true},
      {"confirm('Delete the draft?')", "Delete the draft?", "Escape", nullptr, false},
      {"prompt('Name of the copy', 'draft')", "Name of the copy", "Return", nullptr, "draft"},
      {"prompt('Name of the copy', 'draft')", "Name of the copy", "Return", "final", "final"},
      {"prompt('Name of the copy', 'draft')", "Name of the copy", "Escape", "final", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " answered with " + c.key);
    ask(std::string("window.__answer = undefined; window.__answer = JSON.stringify([") + c.call + "]);");
    ASSERT_TRUE(wait_until([] { return dialogs().size() == 1; })) << "no dialog came";
    GtkWidget* dialog = dialogs().front();
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(dialog)), origin(server().url("/")));
    std::vector<std::string> labels;
    collect_labels(dialog, labels);
    EXPECT_NE(std::find(labels.begin(), labels.end(), c.message), labels.end()) << ::testing::PrintToString(labels);
    if (c.typed) {
      GtkWidget* entry = nullptr;
      gtk_container_forall(
          GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
          [](GtkWidget* child, gpointer data) {
            if (GTK_IS_ENTRY(child)) *static_cast<GtkWidget**>(data) = child;
          },
          &entry);
      ASSERT_TRUE(entry);
      gtk_entry_set_text(GTK_ENTRY(entry), c.typed);
    }
    ASSERT_TRUE(press_keys(GTK_WINDOW(dialog), c.key));
    ASSERT_TRUE(wait_until([&] { return dialogs().empty(); }));
    auto answer = run_js("await window.__until(() => window.__answer !== undefined); return JSON.parse(window.__answer);");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, Json::array({c.answer}));
  }
}

// A frame from another origin, and a blank frame it makes, asking for the user's password: no
// dialog shows, and each call answers as if it was dismissed.
TEST_F(ScriptDialogs, AFrameFromElsewhereCannotAskInTheAppsName) {
  PageServer other;
  other.add("/frame", std::string(kFrame));
  auto result = run_js(
      "const frame = document.createElement('iframe');"
      "frame.src = " + Json(other.url("/frame")).dump() + ";"
      "document.body.append(frame);"
      "await window.__until(() => window.__heard.includes('ready'));"
      "frame.contentWindow.postMessage('ask', '*');"
      "await window.__until(() => window.__heard.length > 1);"
      "return JSON.parse(window.__heard[1]);");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::parse("[null, false, null, null]"));
  EXPECT_TRUE(dialogs().empty());
  // The app's own dialog still comes, with the app's origin.
  ask("alert('still here');");
  ASSERT_TRUE(wait_until([] { return dialogs().size() == 1; }));
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(dialogs().front())), origin(server().url("/")));
  ASSERT_TRUE(press_keys(GTK_WINDOW(dialogs().front()), "Return"));
  EXPECT_TRUE(wait_until([] { return dialogs().empty(); }));
}

}  // namespace
}  // namespace veltrane::testing
