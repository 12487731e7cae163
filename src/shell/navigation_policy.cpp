#include "shell/navigation_policy.h"

#include <algorithm>
#include <memory>
#include <optional>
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
  // The address of the top document's load under way that leaves the app, once it started.
  std::optional<std::string> departing;
};

GtkWindow* window_of(WebKitWebView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// A response the engine saves instead of showing: a download replaces nothing, so it stays with
// the shell, which saves it.
bool is_download(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  char* disposition = nullptr;
  bool attachment = headers && soup_message_headers_get_content_disposition(headers, &disposition, nullptr) &&
                    disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

// The top document's response to a load that leaves the app: a page to show goes to the desktop
// and the app stays; a download is saved as any other.
gboolean decide_departing_response(WebKitWebView* view, WebKitResponsePolicyDecision* decision,
                                   NavigationPolicy& policy) {
  if (!policy.departing || !webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  std::string address = std::move(*policy.departing);
  policy.departing.reset();
  if (is_download(decision)) return FALSE;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  open_with_desktop(window_of(view), std::move(address));
  return TRUE;
}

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

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* policy = static_cast<NavigationPolicy*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return decide_departing_response(view, WEBKIT_RESPONSE_POLICY_DECISION(decision), *policy);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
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
// load that the user is taking away from the app is marked, and its response decides where it goes.
void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                              gpointer data) {
  if (resource != webkit_web_view_get_main_resource(view)) return;
  auto* policy = static_cast<NavigationPolicy*>(data);
  const char* uri = webkit_web_resource_get_uri(resource);
  bool leaves = uri && std::ranges::find(policy->leaving, std::string_view(uri)) != policy->leaving.end();
  // Each top-document load starts one main resource: what frames' own navigations left is of no
  // more use.
  policy->leaving.clear();
  policy->departing.reset();
  if (leaves) policy->departing = uri;
}

}  // namespace

void keep_navigations_in_app(WebKitWebView* view, const Url& app) {
  auto* policy = attach(view, kPolicyKey, std::make_unique<NavigationPolicy>(NavigationPolicy{app, {}, std::nullopt}));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), policy);
}

}  // namespace veltrane
