#include "support/navigation_route.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace veltrane {

namespace {

// The scheme of an absolute address, lower case; nothing for text without one.
std::optional<std::string> scheme_of(std::string_view address) {
  auto colon = address.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = address[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool allowed = letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!allowed) return std::nullopt;
    scheme += static_cast<char>(letter && c < 'a' ? c - 'A' + 'a' : c);
  }
  return scheme;
}

// Documents the engine makes or refuses on its own, whatever page asks.
constexpr std::array<std::string_view, 5> kEngineSchemes = {"about", "data", "blob", "javascript", "file"};

bool same_origin(std::string_view a, const Url& b) {
  if (a.empty()) return false;
  auto parsed = Url::parse(a);
  return parsed && parsed->same_origin(b);
}

bool same_origin(std::string_view a, std::string_view b) {
  if (b.empty()) return false;
  auto parsed = Url::parse(b);
  return parsed && same_origin(a, *parsed);
}

}  // namespace

NavigationRoute route_navigation(const Navigation& navigation, const NavigationScene& scene) {
  auto scheme = scheme_of(navigation.target);
  if (!scheme) return NavigationRoute::InWindow;
  auto in = [&](auto& list) { return std::ranges::find(list, *scheme) != std::ranges::end(list); };
  if (in(kEngineSchemes) || in(scene.own_schemes)) return NavigationRoute::InWindow;

  // The engine names no document that starts these, so only a click or a server's redirect
  // (a sign-in handing back to a program) can be told from a frame starting programs unasked.
  if (*scheme != "http" && *scheme != "https")
    return navigation.user_gesture || navigation.redirect ? NavigationRoute::Desktop : NavigationRoute::Nowhere;

  if (same_origin(navigation.target, scene.app) || same_origin(navigation.target, scene.shown))
    return NavigationRoute::InWindow;
  if (navigation.redirect || !navigation.user_gesture) return NavigationRoute::InWindow;
  switch (navigation.cause) {
    case NavigationCause::Link:
    case NavigationCause::Form:
      return NavigationRoute::DesktopIfTopLevel;
    case NavigationCause::Script:
      // The app or the shown document moving itself on a click stays; a script of a frame from
      // elsewhere (or one that hides where it comes from) setting the top address does not.
      return same_origin(navigation.initiator, scene.app) || same_origin(navigation.initiator, scene.shown)
                 ? NavigationRoute::InWindow
                 : NavigationRoute::DesktopIfTopLevel;
    case NavigationCause::BackForward:
    case NavigationCause::Reload:
      return NavigationRoute::InWindow;
  }
  return NavigationRoute::InWindow;
}

}  // namespace veltrane
