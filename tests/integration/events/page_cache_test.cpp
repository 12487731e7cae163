// Documents that the engine keeps in its page cache and restores: their listeners, and the hold
// on the window's close, come back with them, and go once the engine dropped the document.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "events/event_page.h"
#include "harness.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane::testing {
namespace {

// The page of event_page() under the title `name`, which counts how often it was shown from the
// page cache.
std::string cached_page(const std::string& name) {
  return event_page() + "<script>document.title = " + Json(name).dump() +
         "; window.restores = 0;"
         " addEventListener('pageshow', (event) => { if (event.persisted) window.restores++; });</script>";
}

// How the page's calls travel and how the user moves through the history.
struct Way {
  const char* name;
  std::vector<std::pair<std::string, std::string>> headers;
  bool buttons;  // the pointer's back and forward buttons, else the page's history calls
};

void PrintTo(const Way& way, std::ostream* out) {
  *out << way.name;
}

// The pages' own policy keeps them from fetching the "ipc" scheme, so their calls go as messages.
const Way kWays[] = {
    {"scheme_history", {}, false},
    {"scheme_buttons", {}, true},
    {"message_history", {{"Content-Security-Policy", "connect-src 'self'"}}, false},
    {"message_buttons", {{"Content-Security-Policy", "connect-src 'self'"}}, true},
};

const Json kAny = Json{{"kind", "Any"}};

class PageCache : public EventPageTest, public ::testing::WithParamInterface<Way> {
 protected:
  WebKitWebView* view() { return static_cast<WebKitWebView*>(app().webview("main")->native_handle()); }
  GtkWindow* window() { return static_cast<GtkWindow*>(app().window("main")->native_handle()); }

  // Serves the pages `names` at "/<name>" and shows the first.
  void open(const std::vector<std::string>& names) {
    start();
    for (const auto& name : names)
      server().add("/" + name, cached_page(name), "text/html", GetParam().headers);
    go_to(names.front());
  }

  // Navigates as a link would.
  void go_to(const std::string& name) {
    ASSERT_TRUE(
        run_js("setTimeout(() => { location.href = " + Json("/" + name).dump() + "; }); return true;").ok);
    ASSERT_TRUE(showing(name));
  }

  // One step back or forward, the page `name` then shown.
  void back(const std::string& name) { step(-1, name); }
  void forward(const std::string& name) { step(1, name); }
  void step(int direction, const std::string& name) {
    if (GetParam().buttons)
      ASSERT_TRUE(click_at(GTK_WIDGET(view()), 200, 200, direction < 0 ? 8 : 9));
    else
      ASSERT_TRUE(run_js("setTimeout(() => history.go(" + std::to_string(direction) + ")); return true;").ok);
    ASSERT_TRUE(showing(name));
  }

  bool showing(const std::string& name) {
    const auto address = server().url("/" + name);
    return wait_until([&] {
      const char* uri = webkit_web_view_get_uri(view());
      return uri && address == uri && !webkit_web_view_is_loading(view()) &&
             run_js("return document.title;").value == name;
    });
  }

  // How often the document shown came from the page cache.
  int restores() {
    auto result = run_js("return window.restores;");
    EXPECT_TRUE(result.ok) << result.error;
    return result.ok ? result.value.get<int>() : -1;
  }

  void listen(const std::string& tag, const std::string& event, const Json& target) {
    auto listened = run_js("return await listenAs(" + Json(tag).dump() + ", " + Json(event).dump() + ", " +
                           target.dump() + ");");
    ASSERT_TRUE(listened.ok) << listened.error;
  }
  void hold_close() {
    listen("close", "shell://close-requested", Json{{"kind", "Window"}, {"label", "main"}});
  }

  // The tags of the listeners that heard "ping" marked `marker`, once for each time they heard it.
  Json pinged(const std::string& marker) {
    auto emitted =
        invoke("plugin:event|emit", Json{{"event", "ping"}, {"payload", Json{{"marker", marker}}}});
    EXPECT_TRUE(emitted.ok) << emitted.error;
    return reached("ping", marker);
  }

  // Every marker that the listener `tag` of the page shown heard, in order.
  Json markers(const std::string& tag) {
    auto heard = run_js("return heard.filter((h) => h.tag === " + Json(tag).dump() +
                        ").map((h) => h.envelope.payload.marker);");
    EXPECT_TRUE(heard.ok) << heard.error;
    return heard.value;
  }

 public:  // the steps of a case
  // From "first", away past what the engine keeps (the last two pages left) and back.
  void evict_first() {
    for (const char* name : {"second", "third", "fourth"}) go_to(name);
    for (const char* name : {"third", "second", "first"}) back(name);
  }
  void reload_first() {
    ASSERT_TRUE(run_js("window.before = true; setTimeout(() => location.reload()); return true;").ok);
    ASSERT_TRUE(wait_until([&] { return run_js("return window.before === undefined;").value == true; }));
    ASSERT_TRUE(showing("first"));
  }

 protected:
  void close_ends_the_program() {
    ASSERT_TRUE(request_close(window()));
    ASSERT_TRUE(wait_until([&] { return app().exiting(); }));
    EXPECT_EQ(app().exit_status(), 0);
  }
};

TEST_P(PageCache, BackToACachedPageItsListenersHearOnceAndItHoldsTheCloseAgain) {
  if (GetParam().buttons) {
    VELTRANE_NEEDS_SEAT();
  }
  open({"first", "second"});
  listen("first", "ping", kAny);
  hold_close();
  go_to("second");
  listen("second", "ping", kAny);
  EXPECT_EQ(pinged("away"), Json::array({"second"}));

  back("first");
  ASSERT_EQ(restores(), 1) << "the engine did not keep the page in its cache";
  EXPECT_EQ(pinged("back"), Json::array({"first"}));
  // It heard nothing twice, and nothing of what was emitted while it was away.
  EXPECT_EQ(markers("first"), Json::array({"back"}));

  ASSERT_TRUE(request_close(window()));
  auto asked = run_js(
      "while (!heard.some((h) => h.tag === 'close')) await new Promise((r) => setTimeout(r, 10));"
      " await settle('after close');"
      " return heard.filter((h) => h.tag === 'close').length;");
  ASSERT_TRUE(asked.ok) << asked.error;
  EXPECT_EQ(asked.value, 1);
  EXPECT_FALSE(app().exiting());
  EXPECT_NE(app().window("main"), nullptr);
}

TEST_P(PageCache, ForwardAfterBackEachPageHearsWithItsOwnListenersOnly) {
  if (GetParam().buttons) {
    VELTRANE_NEEDS_SEAT();
  }
  open({"first", "second"});
  listen("first", "ping", kAny);
  hold_close();
  go_to("second");
  listen("second", "ping", kAny);
  back("first");
  forward("second");
  ASSERT_EQ(restores(), 1) << "the engine did not keep the page in its cache";
  EXPECT_EQ(pinged("forward"), Json::array({"second"}));
  back("first");
  EXPECT_EQ(pinged("back again"), Json::array({"first"}));
  forward("second");
  EXPECT_EQ(pinged("forward again"), Json::array({"second"}));
  EXPECT_EQ(markers("second"), Json::array({"forward", "forward again"}));

  // The first page, in the cache, holds nothing: the window manager's close ends the program.
  close_ends_the_program();
}

// A page names itself only once it has listeners to keep: one that had none the first time it was
// cached keeps the ones it registered after coming back.
TEST_P(PageCache, APageThatListensOnlyAfterComingBackKeepsThoseListenersTheNextTime) {
  if (GetParam().buttons) {
    VELTRANE_NEEDS_SEAT();
  }
  open({"first", "second"});
  go_to("second");
  back("first");
  ASSERT_EQ(restores(), 1) << "the engine did not keep the page in its cache";
  listen("first", "ping", kAny);
  hold_close();
  go_to("second");
  EXPECT_EQ(pinged("away"), Json::array());
  back("first");
  ASSERT_EQ(restores(), 2) << "the engine did not keep the page in its cache";
  EXPECT_EQ(pinged("back"), Json::array({"first"}));
  EXPECT_EQ(markers("first"), Json::array({"back"}));
  ASSERT_TRUE(request_close(window()));
  auto asked = run_js(
      "while (!heard.some((h) => h.tag === 'close')) await new Promise((r) => setTimeout(r, 10));"
      " return heard.filter((h) => h.tag === 'close').length;");
  ASSERT_TRUE(asked.ok) << asked.error;
  EXPECT_EQ(asked.value, 1);
  EXPECT_FALSE(app().exiting());
}

// A page the engine no longer holds comes back as a new document: what the old one listened for
// went with it.
TEST_P(PageCache, APageTheEngineDroppedLeavesNothingBehind) {
  if (GetParam().buttons) {
    VELTRANE_NEEDS_SEAT();
  }
  struct Case {
    const char* name;
    void (PageCache::*away_and_back)();
  };
  const Case cases[] = {
      {"evicted_by_later_pages", &PageCache::evict_first},
      {"reloaded", &PageCache::reload_first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open({"first", "second", "third", "fourth"});
    listen("first", "ping", kAny);
    hold_close();
    (this->*c.away_and_back)();
    EXPECT_EQ(restores(), 0) << "the engine still had the page";
    EXPECT_EQ(pinged("after"), Json::array());
    close_ends_the_program();
    if (HasFatalFailure()) return;
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, PageCache, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
