#pragma once

#include <span>
#include <string_view>

#include "support/url.h"

namespace veltrane {

// How the engine says a navigation began.
enum class NavigationCause { Link, Form, Script, BackForward, Reload };

// One navigation as the engine asks about it.
struct Navigation {
  std::string_view target;
  // The address of the document that started it (its Referer), empty when it does not say.
  std::string_view initiator;
  NavigationCause cause = NavigationCause::Script;
  bool user_gesture = false;
  bool redirect = false;
};

// What the window knows when it is asked.
struct NavigationScene {
  // The hosted app's address: documents of its origin are the app's own.
  const Url& app;
  // The document the window shows now (the app, or the page of a sign-in on another origin).
  std::string_view shown;
  // Schemes the shell itself serves.
  std::span<const std::string_view> own_schemes;
};

enum class NavigationRoute {
  // The engine carries it out as usual.
  InWindow,
  // Not in the window: the desktop's default handler opens the address.
  Desktop,
  // The same when it would replace the window's document; a frame's navigation of itself stays.
  DesktopIfTopLevel,
  // Neither: an address for another program that a script asked for without a click.
  Nowhere,
};

// Where a navigation goes. The user leaves the app only by their own action (a click on a link or
// a form, or a script of another document acting on a click); the server's redirects and the
// shown document's own scripts stay in the window, so a sign-in round trip through another origin
// keeps working. Addresses no web page can show (mailto:, tel:, …) go to the desktop when a click
// or a server's redirect asks for them.
NavigationRoute route_navigation(const Navigation& navigation, const NavigationScene& scene);

}  // namespace veltrane
