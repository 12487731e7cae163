// Navigations that a document survives: a link to a 204 response, a link to a download, and the
// leave dialog answered with "Stay on Page". The document stays, and so does its bridge: calls
// made afterwards (and the call the page made while it was asked to leave) reach the native side
// by one transport or the other, also on a page that may not use the "ipc" scheme.
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "../harness.h"
#include "bridge_page.h"
#include "shell/webview.h"

namespace veltrane::testing {
namespace {

enum class Transport { Scheme, Message };

// The page: one link, and a leave handler that asks the user to confirm and makes a call while
// the question is out. No call is made before the link is followed.
constexpr std::string_view kLeavingPage = R"(
<a id="leave" href="TARGET" style="position: absolute; left: 100px; top: 100px; padding: 20px">leave</a>
<script>
window.__departures = 0;
addEventListener('beforeunload', (event) => {
  window.__departures++;
  if (!ASK) return;
  event.preventDefault();
  event.returnValue = '';
  window.__duringLeave = window.__SHELL_INTERNALS__.invoke('plugin:path|join', {paths: ['/during', 'leave']})
      .then((value) => value, (error) => 'rejected: ' + error);
});
</script>)";

// The calls after the dropped navigation: a JSON reply, a byte reply (an ArrayBuffer over the
// scheme, an array in a message) and a refusal, then what is left registered.
constexpr std::string_view kCallsAfterwards = R"(
  const shell = window.__SHELL_INTERNALS__;
  const joined = await shell.invoke('plugin:path|join', {paths: ['/a', 'b']});
  const bytes = await FETCH;
  let refused = 'no error';
  try { await shell.invoke('plugin:tray|new'); } catch (error) { refused = String(error); }
  const during = window.__duringLeave ? await window.__duringLeave : null;
  return [window.__departures, joined, bytes instanceof ArrayBuffer ? 'buffer' : Array.isArray(bytes) ? 'array' : typeof bytes,
          refused, during, shell.callbacks.size];
)";

std::string replaced(std::string text, std::string_view mark, std::string_view by) {
  text.replace(text.find(mark), mark.size(), by);
  return text;
}

// Every button below `widget`, internal children included (the engine's dialogs are drawn
// inside the web view).
void buttons_below(GtkWidget* widget, std::vector<GtkWidget*>& found) {
  if (GTK_IS_BUTTON(widget)) found.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          buttons_below(child, *static_cast<std::vector<GtkWidget*>*>(data));
        },
        &found);
}

GtkWidget* button_labelled(GtkWidget* root, std::string_view label) {
  std::vector<GtkWidget*> buttons;
  buttons_below(root, buttons);
  for (GtkWidget* button : buttons) {
    const char* text = gtk_button_get_label(GTK_BUTTON(button));
    if (text && label == text && gtk_widget_get_mapped(button)) return button;
  }
  return nullptr;
}

class DroppedNavigation : public ShellTest, public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    start(test_page("<p>start</p>"));
    server().add("/no-content", "", "text/plain", {}, 204);
    server().add("/download", std::string(4096, 'x'), "application/octet-stream",
                 {{"Content-Disposition", "attachment; filename=\"dropped.bin\""}});
    server().add("/elsewhere", test_page("<p>elsewhere</p>"));
    // The download itself is not what is tested: it is stopped as it begins, which leaves the
    // page as any download does.
    auto* view = WEBKIT_WEB_VIEW(app().webview("main")->native_handle());
    m_context = webkit_web_view_get_context(view);
    m_download_handler =
        g_signal_connect(m_context, "download-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer downloads) {
                           ++*static_cast<int*>(downloads);
                           webkit_download_cancel(download);
                         }),
                         &m_downloads);
  }

  void TearDown() override {
    g_signal_handler_disconnect(m_context, m_download_handler);
    ShellTest::TearDown();
  }

  // The leaving page at `path`, under the policy that forbids the scheme for the message transport.
  void visit(const std::string& path, std::string_view target, bool ask) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (GetParam() == Transport::Message) headers.emplace_back("Content-Security-Policy", kNoIpcSchemePolicy);
    std::string page =
        replaced(replaced(std::string(kLeavingPage), "TARGET", target), "ASK", ask ? "true" : "false");
    server().add(path, test_page(page), "text/html", headers);
    app().webview("main")->load(server().url(path));
    ASSERT_TRUE(wait_for_load());
  }

  // Follows the link with a real click, as a user would (the leave dialog needs one).
  bool click_link() {
    auto place = run_js(
        "const box = document.getElementById('leave').getBoundingClientRect();"
        "return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];");
    if (!place.ok) return false;
    return click_at(webview_widget(), place.value[0].get<int>(), place.value[1].get<int>());
  }

  GtkWidget* webview_widget() { return GTK_WIDGET(app().webview("main")->native_handle()); }

  bool loading() { return webkit_web_view_is_loading(WEBKIT_WEB_VIEW(webview_widget())); }

  int m_downloads = 0;

 private:
  WebKitWebContext* m_context = nullptr;
  gulong m_download_handler = 0;
};

TEST_P(DroppedNavigation, TheDocumentThatStaysKeepsItsBridge) {
  VELTRANE_NEEDS_SEAT();
  enum class Drop { NoContent, Download, StayInDialog };
  struct Case {
    const char* name;
    const char* target;
    Drop drop;
  };
  const Case cases[] = {
      {"204 link", "/no-content", Drop::NoContent},
      {"download link", "/download", Drop::Download},
      {"stay on page", "/elsewhere", Drop::StayInDialog},
  };
  int page = 0;
  for (const auto& c : cases) {
    const std::string path = "/leaving-" + std::to_string(++page);
    visit(path, c.target, c.drop == Drop::StayInDialog);
    const int downloads = m_downloads;
    ASSERT_TRUE(click_link()) << c.name;
    if (c.drop == Drop::StayInDialog) {
      GtkWidget* stay = nullptr;
      ASSERT_TRUE(wait_until([&] {
        return (stay = button_labelled(webview_widget(), "Stay on Page")) != nullptr;
      })) << c.name
          << ": no leave dialog";
      ASSERT_TRUE(click(stay)) << c.name;
      ASSERT_TRUE(wait_until([&] { return button_labelled(webview_widget(), "Stay on Page") == nullptr; }))
          << c.name;
    } else {
      // The navigation began, reached the server and was dropped there.
      ASSERT_TRUE(run_js("await window.__until(() => window.__departures > 0); return null;").ok) << c.name;
      if (c.drop == Drop::Download) {
        ASSERT_TRUE(wait_until([&] { return m_downloads > downloads; })) << c.name;
      }
      ASSERT_TRUE(wait_until([&] { return !loading(); })) << c.name;
    }
    ASSERT_EQ(run_js("return location.pathname;").value, path) << c.name << ": the document was left";

    unsigned data = bridge_of(app()).services().channels.queue->push("main", Bytes{1, 2, 3});
    auto result = run_js(replaced(std::string(kCallsAfterwards), "FETCH", fetch_data_call(data)));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(
        result.value,
        Json::array({1, "/a/b", GetParam() == Transport::Scheme ? "buffer" : "array", "plugin tray not found",
                     c.drop == Drop::StayInDialog ? Json("/during/leave") : Json(nullptr), 0}))
        << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, DroppedNavigation,
                         ::testing::Values(Transport::Scheme, Transport::Message), [](const auto& info) {
                           return info.param == Transport::Scheme ? "scheme" : "message";
                         });

}  // namespace
}  // namespace veltrane::testing
