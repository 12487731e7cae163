#include "shell/download_gate.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

constexpr char kGateKey[] = "veltrane-download-gate";
// Enough for the addresses of the last few loads; older ones can no longer become a download.
constexpr std::size_t kRemembered = 32;

class AddressList {
 public:
  void add(const char* address) {
    if (!address) return;
    m_addresses.emplace_back(address);
    if (m_addresses.size() > kRemembered) m_addresses.pop_front();
  }
  bool take(const std::string& address) {
    auto it = std::find(m_addresses.begin(), m_addresses.end(), address);
    if (it == m_addresses.end()) return false;
    m_addresses.erase(it);
    return true;
  }

 private:
  std::deque<std::string> m_addresses;
};

struct DownloadGate {
  AddressList main_documents;
  AddressList gestures;
};

const char* request_address(WebKitURIRequest* request) {
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// Only notes; the decision is left to whoever decides it (another handler or the engine).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* gate = static_cast<DownloadGate*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response))
      gate->main_documents.add(request_address(webkit_response_policy_decision_get_request(response)));
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (action && webkit_navigation_action_is_user_gesture(action))
    gate->gestures.add(request_address(webkit_navigation_action_get_request(action)));
  return FALSE;
}

// "scheme://host:port", or empty for an address without an origin of its own (data:, about:).
std::string origin_of(const char* address) {
  if (!address) return {};
  // The engine gives a blob address an opaque origin; that of the document that made it is inside.
  constexpr std::string_view kBlob = "blob:";
  if (g_str_has_prefix(address, kBlob.data())) address += kBlob.size();
  using OriginPtr = GlibPtr<WebKitSecurityOrigin, webkit_security_origin_unref>;
  OriginPtr origin(webkit_security_origin_new_for_uri(address));
  if (!origin) return {};
  GCharPtr text(webkit_security_origin_to_string(origin.get()));
  if (!text || std::string_view(text.get()) == "null") return {};
  return text.get();
}

}  // namespace

void watch_download_requests(WebKitWebView* view) {
  auto* gate = attach(view, kGateKey, std::make_unique<DownloadGate>());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), gate);
}

bool download_allowed(WebKitWebView* view, WebKitDownload* download) {
  auto* gate = attached<DownloadGate>(view, kGateKey);
  const char* address = request_address(webkit_download_get_request(download));
  if (!gate || !address) return false;
  bool main_document = gate->main_documents.take(address);
  bool asked_by_user = gate->gestures.take(address);
  if (main_document || asked_by_user) return true;
  std::string origin = origin_of(address);
  return !origin.empty() && origin == origin_of(webkit_web_view_get_uri(view));
}

}  // namespace veltrane
