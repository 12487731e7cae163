/*
 * Checks where a navigation ends up: in the window, with the desktop, or nowhere. Each table row
 * pairs the address the window shows with one navigation, and route_navigation judges it against
 * the app's address and the shell's own schemes. The rows come in near-identical pairs that differ
 * in a click, a redirect or the asking document, so a changed rule shows up as a particular row.
 */
#include "support/navigation_route.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace veltrane {
namespace {

constexpr std::string_view kApp = "https://app.example.com/";
// A second site the window may be showing. Rows that start here check that its own form stays in
// the window while a link to a third site leaves it.
constexpr std::string_view kSignIn = "https://id.example.org/login";
// Schemes the shell serves itself. Clicked links to them stay in the window, where an unlisted one
// such as zoommtg goes to the desktop.
constexpr std::array<std::string_view, 2> kOwnSchemes = {"ipc", "shell"};

using enum NavigationCause;
using enum NavigationRoute;

struct Case {
  const char* what;
  // The address in the window, which need not be the app's own.
  std::string_view shown;
  // In order: the target, the address of the document that asked (empty if not known), the cause,
  // whether a click was behind it, and, where given, whether a server redirected.
  Navigation navigation;
  // Web addresses that leave the window get DesktopIfTopLevel in this table; addresses for other
  // programs get Desktop.
  NavigationRoute expected;
};

// A clicked script from the app's own page may move the window to another site, but one from a
// foreign or unnamed document may not. An address for another program needs a click or a server
// redirect: the tel script goes to the desktop with a click and nowhere without one.
const Case kCases[] = {
    // Clicks that leave the app.
    {"link to another site", kApp, {"https://news.example.net/a", kApp, Link, true}, DesktopIfTopLevel},
    {"form to another site", kApp, {"https://news.example.net/f", kApp, Form, true}, DesktopIfTopLevel},
    {"other port is another site", kApp, {"https://app.example.com:8443/", kApp, Link, true}, DesktopIfTopLevel},
    {"frame sets the top address on a click", kApp,
     {"https://evil.example.net/", "https://evil.example.net/frame", Script, true}, DesktopIfTopLevel},
    {"script that hides its document, on a click", kApp, {"https://evil.example.net/", "", Script, true},
     DesktopIfTopLevel},
    {"link on the sign-in page to a third site", kSignIn, {"https://help.example.net/", kSignIn, Link, true},
     DesktopIfTopLevel},
    // What stays in the window.
    {"link inside the app", kApp, {"https://app.example.com/settings", kApp, Link, true}, InWindow},
    {"upper-case host of the app", kApp, {"https://APP.example.com/x", kApp, Link, true}, InWindow},
    {"app's own script, on a click", kApp, {"https://id.example.org/login", kApp, Script, true}, InWindow},
    {"app's own script, no click", kApp, {"https://id.example.org/login", kApp, Script, false}, InWindow},
    {"server redirect to the sign-in site", kApp, {"https://id.example.org/login", "", Script, false, true},
     InWindow},
    {"redirect carrying the click", kApp, {"https://id.example.org/login", kApp, Link, true, true}, InWindow},
    {"sign-in form posts to its own site", kSignIn, {"https://id.example.org/submit", kSignIn, Form, true},
     InWindow},
    {"back to the app from the sign-in site", kSignIn, {"https://app.example.com/done", "", Script, false},
     InWindow},
    {"frame loads without a click", kApp, {"https://ads.example.net/frame", kApp, Script, false}, InWindow},
    {"frame script without a click", kApp,
     {"https://ads.example.net/", "https://ads.example.net/frame", Script, false}, InWindow},
    {"history", kApp, {"https://news.example.net/a", "", BackForward, true}, InWindow},
    {"reload", kApp, {"https://news.example.net/a", "", Reload, true}, InWindow},
    // Addresses for other programs.
    {"mailto link", kApp, {"mailto:someone@example.com", "", Link, true}, Desktop},
    {"tel by a script on a click", kApp, {"tel:+15550100", "", Script, true}, Desktop},
    {"server hands back to a registered program", kApp, {"veltrane-auth://done", "", Script, false, true},
     Desktop},
    {"upper-case scheme", kApp, {"MAILTO:someone@example.com", "", Link, true}, Desktop},
    {"scheme of a registered program, from a frame on a click", kApp,
     {"zoommtg://join", "", Link, true}, Desktop},
    {"scheme of a program, by a script without a click", kApp, {"tel:+15550100", "", Script, false}, Nowhere},
    // What the engine or the shell serves.
    {"blank frame", kApp, {"about:blank", kApp, Script, false}, InWindow},
    {"data document", kApp, {"data:text/html,hi", kApp, Link, true}, InWindow},
    {"blob", kApp, {"blob:https://app.example.com/1", kApp, Link, true}, InWindow},
    {"script address", kApp, {"javascript:void(0)", kApp, Link, true}, InWindow},
    {"file", kApp, {"file:///etc/passwd", kApp, Link, true}, InWindow},
    {"shell's own scheme", kApp, {"shell://localhost/x", kApp, Link, true}, InWindow},
    {"ipc", kApp, {"ipc://localhost/x", kApp, Link, true}, InWindow},
    {"not an address", kApp, {"just text", kApp, Link, true}, InWindow},
};

TEST(NavigationRoute, EachNavigationGoesWhereTheUserMeantIt) {
  auto app = Url::parse(kApp);
  ASSERT_TRUE(app);
  for (const auto& c : kCases) {
    // Only the shown address changes between rows; the app and its schemes stay fixed.
    NavigationScene scene{*app, c.shown, kOwnSchemes};
    EXPECT_EQ(route_navigation(c.navigation, scene), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace veltrane
