// Links and navigations that leave the app, clicked as a user clicks them: the address goes to the
// desktop's default handler (a fake OpenURI portal here) and the app's document stays as it was.
#include <string>
#include <vector>

#include "links/fake_open_uri_portal.h"
#include "links/link_test.h"

namespace veltrane::testing {
namespace {

class LeavingLinks : public LinkTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_portal.owns_name()) << "the fake portal could not own the portal's name";
    LinkTest::SetUp();
  }

  FakeOpenUriPortal m_portal;
};

TEST_F(LeavingLinks, WhatTheUserClicksAwayFromTheAppOpensOnTheDesktop) {
  VELTRANE_NEEDS_SEAT();
  m_other.add("/page", "<p>another site");
  m_other.add("/search", "<p>results");
  m_other.add("/x", "<p>lookalike");
  m_other.add("/frame", frame_page("ready", "<button id=top onclick=\"top.location = '" + m_other.url("/x") +
                                                "'\">go</button>"));
  struct Case {
    const char* what;
    std::string body;
    std::string selector;
    std::string expected;
  };
  const Case cases[] = {
      {"link to another origin", "<a id=target href='" + m_other.url("/page") + "'>away</a>", "#target",
       m_other.url("/page")},
      {"form sent to another origin",
       "<form action='" + m_other.url("/search") +
           "'><input type=hidden name=q value=veltrane><button id=target>search</button></form>",
       "#target", m_other.url("/search?q=veltrane")},
      {"mail link", "<a id=target href='mailto:someone@example.com?subject=hi'>mail</a>", "#target",
       "mailto:someone@example.com?subject=hi"},
      {"frame of another origin setting the top address on a click",
       "<iframe id=target src='" + m_other.url("/frame") + "'></iframe>", "#target", m_other.url("/x")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "/case-" + std::to_string(n++);
    std::string mark = show(path, c.body);
    if (c.body.find("<iframe") != std::string::npos) {
      ASSERT_TRUE(heard("ready"));
    }
    auto before = m_portal.opened().size();
    ASSERT_TRUE(click_on(c.selector));
    ASSERT_TRUE(wait_until([&] { return m_portal.opened().size() > before; })) << "nothing was opened";
    EXPECT_EQ(m_portal.opened().back(), c.expected);
    expect_app_unchanged(mark, server().url(path));
  }
  EXPECT_EQ(m_portal.opened().size(), std::size(cases));
}

// A frame that follows a link inside itself, on a click, stays a frame of the app: nothing opens.
TEST_F(LeavingLinks, AFrameFollowingItsOwnLinkStaysInTheApp) {
  VELTRANE_NEEDS_SEAT();
  // It also tries to start a program without a click, which opens nothing either.
  m_other.add("/frame", frame_page("ready", "<a id=inner href='/next'>next</a><script>setTimeout(() => {"
                                            " location.href = 'tel:+15550100'; parent.postMessage('tried', '*');"
                                            " });</script>"));
  m_other.add("/next", frame_page("next", "<p>next"));
  std::string mark = show("/framed", "<iframe id=frame src='" + m_other.url("/frame") +
                                         "'></iframe><a id=mail href='mailto:after@example.com'>mail</a>");
  ASSERT_TRUE(heard("ready"));
  ASSERT_TRUE(heard("tried"));
  ASSERT_TRUE(click_on("#frame"));
  ASSERT_TRUE(heard("next")) << "the frame did not follow its link";
  // The portal answers in order: an address opened for the frame's click would come before this.
  ASSERT_TRUE(click_on("#mail"));
  ASSERT_TRUE(wait_until([&] { return !m_portal.opened().empty(); }));
  EXPECT_EQ(m_portal.opened(), std::vector<std::string>{"mailto:after@example.com"});
  expect_app_unchanged(mark, server().url("/framed"));
}

// Signing in through another origin: the app's link redirects there, the user sends its form, and
// its redirect brings the app back, which can use every granted command again.
TEST_F(LeavingLinks, SignInThroughAnotherOriginComesBackToAWorkingApp) {
  VELTRANE_NEEDS_SEAT();
  m_other.add("/authorize", frame_page("authorize", "<form method=post action='/consent'><input type=hidden"
                                                    " name=user value=me><button id=continue>continue</button>"
                                                    "</form>"));
  m_other.redirect("/consent", server().url("/signed-in"));
  server().redirect("/login", m_other.url("/authorize"));
  server().add("/signed-in", app_page("<p>signed in"));
  std::vector<std::string> committed;
  auto handler = g_signal_connect(view(), "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event,
                                                                          gpointer data) {
                                    if (event == WEBKIT_LOAD_COMMITTED)
                                      static_cast<std::vector<std::string>*>(data)->push_back(
                                          webkit_web_view_get_uri(view));
                                  }),
                                  &committed);
  show("/start", "<a id=signin href='/login'>sign in</a>");
  ASSERT_TRUE(click_on("#signin"));
  ASSERT_TRUE(wait_until([&] { return uri() == m_other.url("/authorize") && !webkit_web_view_is_loading(view()); }))
      << uri();
  ASSERT_TRUE(click_on("#continue"));
  ASSERT_TRUE(wait_until([&] { return uri() == server().url("/signed-in") && !webkit_web_view_is_loading(view()); }))
      << uri();
  g_signal_handler_disconnect(view(), handler);
  EXPECT_EQ(committed, (std::vector<std::string>{server().url("/start"), m_other.url("/authorize"),
                                                 server().url("/signed-in")}));
  EXPECT_TRUE(m_portal.opened().empty());
  EXPECT_EQ(invoke("plugin:app|version").value, "2.3.0");
  EXPECT_EQ(invoke("plugin:path|join", Json{{"paths", {"/signed", "in"}}}).value, "/signed/in");
  auto event = run_js(
      "const internals = window.__SHELL_INTERNALS__;"
      "const got = new Promise((resolve) => internals.invoke('plugin:event|listen', {event: 'signed:in',"
      " target: {kind: 'Any'}, handler: internals.transformCallback((envelope) => resolve(envelope.payload))})"
      ".then(() => internals.invoke('plugin:event|emit', {event: 'signed:in', payload: 'back'})));"
      "return await got;");
  EXPECT_EQ(event.value, "back") << event.error;
}

}  // namespace
}  // namespace veltrane::testing
