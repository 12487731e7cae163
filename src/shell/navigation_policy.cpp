#include "shell/navigation_policy.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/desktop_handler.h"
#include "shell/gobject_ptr.h"
#include "shell/web_context.h"
#include "support/navigation_route.h"

namespace veltrane {

namespace {

constexpr const char* kPolicyKey = "veltrane-navigation-policy";

struct NavigationPolicy {
  Url app;
  // Addresses the user is taking away from the app, if the top document is the one that loads
  // them: the engine asks about every frame's navigation alike.
  std::vector<std::string> leaving;
};

NavigationCause cause_of(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationCause::Link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationCause::Form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationCause::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationCause::Reload;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return NavigationCause::Script;
}

GtkWindow* window_of(WebKitWebView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* policy = static_cast<NavigationPolicy*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* target = webkit_uri_request_get_uri(request);
  if (!target) return FALSE;
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const char* shown = webkit_web_view_get_uri(view);
  Navigation navigation{target, referer ? referer : "",
                        cause_of(webkit_navigation_action_get_navigation_type(action)),
                        webkit_navigation_action_is_user_gesture(action) != FALSE,
                        webkit_navigation_action_is_redirect(action) != FALSE};
  NavigationScene scene{policy->app, shown ? shown : "", kOwnSchemes};
  switch (route_navigation(navigation, scene)) {
    case NavigationRoute::InWindow:
      return FALSE;
    case NavigationRoute::DesktopIfTopLevel:
      policy->leaving.emplace_back(target);
      return FALSE;
    case NavigationRoute::Desktop:
      open_with_desktop(window_of(view), target);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case NavigationRoute::Nowhere:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

// The engine tells which frame a load is for when its first request starts: the top document's
// load that the user is taking away from the app is stopped before it replaces the app, and its
// address goes to the desktop.
void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                              gpointer data) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  auto* policy = static_cast<NavigationPolicy*>(data);
  const char* uri = webkit_web_resource_get_uri(resource);
  bool leaves = uri && std::ranges::find(policy->leaving, std::string_view(uri)) != policy->leaving.end();
  // Each top-document load starts one main resource: what frames' own navigations left is of no
  // more use.
  policy->leaving.clear();
  if (!leaves) return;
  std::string address = uri;
  webkit_web_view_stop_loading(view);
  open_with_desktop(window_of(view), std::move(address));
}

}  // namespace

void keep_navigations_in_app(WebKitWebView* view, const Url& app) {
  auto* policy = attach(view, kPolicyKey, std::make_unique<NavigationPolicy>(NavigationPolicy{app, {}}));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), policy);
}

}  // namespace veltrane
