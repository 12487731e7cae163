#include <gtk/gtk.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/event_page.h"
#include "events/other_client_drag.h"
#include "harness.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

using WindowEvents = EventPageTest;

GtkWindow* main_window(Application& app) {
  return static_cast<GtkWindow*>(app.window("main")->native_handle());
}

// Waits in the page until a listener tagged `tag` heard a payload equal to `payload`.
constexpr const char* kAwaitPayload =
    "const wanted = JSON.stringify(%s);"
    " const seen = () => heard.some((h) => h.tag === %s && JSON.stringify(h.envelope.payload) === wanted);"
    " while (!seen()) await new Promise((r) => setTimeout(r, 10));"
    " return true;";

std::string await_payload(const std::string& tag, const Json& payload) {
  std::string body = kAwaitPayload;
  body.replace(body.find("%s"), 2, payload.dump());
  body.replace(body.find("%s"), 2, Json(tag).dump());
  return body;
}

TEST_F(WindowEvents, ResizingAndMovingTheWindowReachThePageInPhysicalPixels) {
  VELTRANE_X11_ONLY("a Wayland client cannot move its window");
  start(event_page());
  GtkWindow* window = main_window(app());
  ASSERT_TRUE(run_js("await listenAs('resize', 'shell://resize', {kind: 'Window', label: 'main'});"
                     " await listenAs('move', 'shell://move', {kind: 'WebviewWindow', label: 'main'});")
                  .ok);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  gtk_window_resize(window, 1000, 700);
  auto resized = run_js(await_payload("resize", {{"width", 1000 * scale}, {"height", 700 * scale}}));
  EXPECT_TRUE(resized.ok) << resized.error;
  gtk_window_move(window, 40, 60);
  auto moved = run_js(await_payload("move", {{"x", 40 * scale}, {"y", 60 * scale}}));
  EXPECT_TRUE(moved.ok) << moved.error;
}

// Another window takes the focus as it opens; the user clicks the main window to bring it back.
TEST_F(WindowEvents, FocusLeavingAndComingBackReachThePage) {
  start(event_page());
  GtkWindow* window = main_window(app());
  ASSERT_TRUE(wait_until([&] { return gtk_window_is_active(window); }));
  ASSERT_TRUE(run_js("await listenAs('focus', 'shell://focus', {kind: 'Window', label: 'main'});"
                     " await listenAs('blur', 'shell://blur', {kind: 'Window', label: 'main'});")
                  .ok);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(other), 200, 100);
  gtk_widget_show(other);
  gtk_window_present(GTK_WINDOW(other));
  auto blurred = run_js(await_payload("blur", nullptr));
  EXPECT_TRUE(blurred.ok) << blurred.error;
  // Beside the middle of the screen, where a window manager may have put the other window.
  ASSERT_TRUE(click_at(GTK_WIDGET(app().webview("main")->native_handle()), 40, 400));
  auto focused = run_js(await_payload("focus", nullptr));
  EXPECT_TRUE(focused.ok) << focused.error;
  gtk_widget_destroy(other);
}

// A close-requested listener of a page that has since navigated away holds nothing: the window
// manager's close ends the program.
TEST_F(WindowEvents, AListenerOfAReplacedDocumentDoesNotHoldTheWindowOpen) {
  start(event_page());
  server().add("/elsewhere", "<!doctype html><title>elsewhere</title><p>elsewhere</p>");
  ASSERT_TRUE(
      run_js("return await listenAs('close', 'shell://close-requested', {kind: 'Window', label: 'main'});")
          .ok);
  app().webview("main")->load(server().url("/elsewhere"));
  ASSERT_TRUE(wait_until([&] { return run_js("return document.title;").value == "elsewhere"; }));

  ASSERT_TRUE(request_close(main_window(app())));
  ASSERT_TRUE(wait_until([&] { return app().exiting(); }));
  EXPECT_EQ(app().exit_status(), 0);
  EXPECT_EQ(app().window("main"), nullptr);
}

}  // namespace
}  // namespace veltrane::testing

namespace veltrane::testing {
namespace {

// What a drag offers: two files, an address that names no local file, and a file whose name is
// not UTF-8, which cannot reach the page as text.
const char* const kOfferedUris[] = {"file:///tmp/first%20file.txt", "file:///tmp/second.txt",
                                    "https://example.invalid/not-a-file", "file:///tmp/latin1-%E9t%E9.txt",
                                    nullptr};

void offer_files(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gtk_selection_data_set_uris(data, const_cast<char**>(kOfferedUris));
}

// A second window of the test that offers files to drag: a press on it begins the drag, as a
// widget that drags at once does. The toolkit takes the press as the drag's start (a Wayland
// compositor starts no drag without a press it delivered).
struct DragSource {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  bool began = false;

  DragSource() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "files to drag");
    gtk_window_set_default_size(GTK_WINDOW(window), 80, 80);
    // Away from the points the tests drag to (under Wayland sway shows it in the middle).
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(area, "button-press-event", G_CALLBACK(begin_drag), this);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(offer_files), nullptr);
    gtk_widget_show_all(window);
  }
  ~DragSource() { gtk_widget_destroy(window); }

  static gboolean begin_drag(GtkWidget* area, GdkEventButton* press, gpointer data) {
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_drag_begin_with_coordinates(area, targets, GDK_ACTION_COPY, press->button,
                                    reinterpret_cast<GdkEvent*>(press), press->x, press->y);
    gtk_target_list_unref(targets);
    static_cast<DragSource*>(data)->began = true;
    return TRUE;
  }
};

// Drags the source's files with the real pointer: pressed on the source, moved over the web view
// and released there.
class FileDragTest : public WindowEvents {
 protected:
  bool pick_up_files() {
    m_source = std::make_unique<DragSource>();
    return press_at(m_source->area, 10, 10) && wait_until([&] { return m_source->began; });
  }
  bool move_to(GtkWidget* view, int x, int y) { return drag_pointer_to(view, x, y); }
  bool move_out() { return drag_pointer_to(m_source->area, 20, 20); }
  bool drop() { return release(); }

 private:
  std::unique_ptr<DragSource> m_source;
};

// Waits until the page heard an envelope tagged `tag`, then answers every heard [tag, payload].
std::string await_then_all(const std::string& tag, int count = 1) {
  return "while (heard.filter((h) => h.tag === " + Json(tag).dump() + ").length < " + std::to_string(count) +
         ") await new Promise((r) => setTimeout(r, 10));"
         " return heard.map((h) => [h.tag, h.envelope.payload]);";
}

constexpr const char* kHtmlDragProbe = R"html(<script>
window.htmlDrags = [];
for (const type of ['dragenter', 'dragover', 'drop'])
  document.addEventListener(type, (e) => { e.preventDefault(); htmlDrags.push(type); });
</script>)html";

TEST_F(FileDragTest, FilesDraggedOntoTheWebviewRaiseTheDragFamily) {
  start(event_page() + kHtmlDragProbe);
  ASSERT_TRUE(run_js("for (const name of ['enter', 'over', 'drop', 'leave'])"
                     "   await listenAs(name, 'shell://drag-' + name, {kind: 'Webview', label: 'main'});")
                  .ok);
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  const double scale = gtk_widget_get_scale_factor(view);
  ASSERT_TRUE(pick_up_files());
  const Json paths = {"/tmp/first file.txt", "/tmp/second.txt"};
  auto position = [&](int x, int y) { return Json{{"x", x * scale}, {"y", y * scale}}; };

  ASSERT_TRUE(move_to(view, 100, 120));
  auto heard = run_js(await_then_all("enter"));
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value, Json::array({{"enter", {{"paths", paths}, {"position", position(100, 120)}}}}));

  ASSERT_TRUE(move_out());
  heard = run_js(await_then_all("leave"));
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_EQ(heard.value.back(), Json::array({"leave", nullptr}));

  ASSERT_TRUE(move_to(view, 60, 70));
  ASSERT_TRUE(run_js(await_then_all("enter", 2)).ok);
  ASSERT_TRUE(move_to(view, 150, 170));
  ASSERT_TRUE(run_js(await_then_all("over")).ok);
  ASSERT_TRUE(drop());
  heard = run_js(await_then_all("drop"));
  ASSERT_TRUE(heard.ok) << heard.error;
  const Json expected = Json::array({
      {"enter", {{"paths", paths}, {"position", position(100, 120)}}},
      {"leave", nullptr},
      {"enter", {{"paths", paths}, {"position", position(60, 70)}}},
      {"over", {{"position", position(150, 170)}}},
      {"drop", {{"paths", paths}, {"position", position(150, 170)}}},
  });
  EXPECT_EQ(heard.value, expected);
  // The shell took the drag over: the page's own drag handlers never saw it.
  auto html = run_js("return htmlDrags;");
  ASSERT_TRUE(html.ok) << html.error;
  EXPECT_EQ(html.value, Json::array());
}

// Another client drags files onto the main window. It is a web-view window, so its drags reach
// the listeners that name the window as well as those that name its web view; a file whose
// name is not UTF-8 is left out, and the other paths still arrive.
TEST_F(WindowEvents, DragsFromAnotherClientReachEveryListenerNamingTheMainWindow) {
  start(event_page());
  ASSERT_TRUE(run_js("for (const [tag, target] of " + listener_targets().dump() +
                     ")"
                     "   for (const name of ['enter', 'over', 'drop']) await listenAs(name + ' ' + tag, "
                     "'shell://drag-' + name, target);")
                  .ok);
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  const int scale = gtk_widget_get_scale_factor(view);
  std::vector<std::string> uris(std::begin(kOfferedUris), std::end(kOfferedUris) - 1);
  auto source = other_client_drag(uris);
  ASSERT_TRUE(wait_until([&] { return source->ready(); }));
  ASSERT_TRUE(source->move_over(view, 30, 40));
  ASSERT_TRUE(run_js(await_then_all("enter Any")).ok);
  ASSERT_TRUE(source->move_over(view, 50, 60));
  ASSERT_TRUE(run_js(await_then_all("over Any")).ok);
  ASSERT_TRUE(source->drop());
  auto heard = run_js(
      "while (!heard.some((h) => h.tag === 'drop Any')) await new Promise((r) => setTimeout(r, 10));"
      " await settle('after drop');"
      " return heard.filter((h) => h.envelope.event.startsWith('shell://drag-'))"
      "   .map((h) => [h.tag, JSON.stringify(h.envelope.payload)]).sort();");
  ASSERT_TRUE(heard.ok) << heard.error;
  EXPECT_TRUE(wait_until([&] { return source->finished(); }));
  const Json paths = {"/tmp/first file.txt", "/tmp/second.txt"};
  auto position = [&](int x, int y) { return Json{{"x", x * scale}, {"y", y * scale}}; };
  const std::map<std::string, std::string> payloads = {
      {"drop", Json{{"paths", paths}, {"position", position(50, 60)}}.dump()},
      {"enter", Json{{"paths", paths}, {"position", position(30, 40)}}.dump()},
      {"over", Json{{"position", position(50, 60)}}.dump()},
  };
  Json expected = Json::array();
  for (const auto& [name, payload] : payloads)
    for (const char* tag : {"Any", "AnyLabel/main", "Webview/main", "WebviewWindow/main", "Window/main"})
      expected.push_back({name + " " + tag, payload});
  EXPECT_EQ(heard.value, expected);
}

TEST_F(FileDragTest, WithDragAndDropDisabledTheDragStaysThePages) {
  start(event_page() + kHtmlDragProbe,
        [](AppSettings& settings) { settings.app.windows.front().drag_drop_enabled = false; });
  ASSERT_TRUE(run_js("await listenAs('enter', 'shell://drag-enter', {kind: 'Any'});").ok);
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  ASSERT_TRUE(pick_up_files());
  ASSERT_TRUE(move_to(view, 100, 120));
  auto html = run_js(
      "while (!htmlDrags.includes('dragenter')) await new Promise((r) => setTimeout(r, 10));"
      " await settle('after dragenter'); return heard.filter((h) => h.tag === 'enter').length;");
  ASSERT_TRUE(html.ok) << html.error;
  EXPECT_EQ(html.value, 0);
  ASSERT_TRUE(drop());
}

}  // namespace
}  // namespace veltrane::testing
