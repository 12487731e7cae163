#include "shell/load_recovery.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "shell/application.h"
#include "shell/arrival_probe.h"
#include "shell/gobject_ptr.h"
#include "shell/recovery_page.h"
#include "support/url.h"

namespace veltrane {

namespace {

constexpr const char* kRecoveryKey = "veltrane-load-recovery";
// How long a server that kept a load waiting is given to send its response's headers.
constexpr std::chrono::milliseconds kLongestProbe{5000};

bool is_recovery_address(const char* uri) {
  return uri && std::string_view(uri).starts_with(std::string(kRecoveryScheme) + ":");
}

bool is_web_address(const char* uri) {
  return uri && (g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://"));
}

guint milliseconds(std::chrono::milliseconds duration) {
  return static_cast<guint>(std::clamp<std::chrono::milliseconds::rep>(duration.count(), 1, G_MAXUINT));
}

class LoadRecovery {
 public:
  LoadRecovery(const ApplicationContext& context, const RecoveryTiming& timing, WebKitWebView* view)
      : m_context(context), m_timing(timing), m_view(view), m_next_retry(timing.first_retry) {
    m_monitor = g_network_monitor_get_default();
    m_network_handler = g_signal_connect(m_monitor, "network-changed", G_CALLBACK(on_network_changed), this);
  }
  ~LoadRecovery() { stop(); }

  void set_app_address(std::string address) {
    auto parsed = Url::parse(address);
    m_app_origin = parsed ? std::optional<Url>(*parsed) : std::nullopt;
    m_app_address = std::move(address);
  }

  // The web view is going: nothing may touch it from here on.
  void stop() {
    m_view = nullptr;
    end_load_watch();
    cancel(m_retry_timer);
    cancel(m_alive_timer);
    g_clear_signal_handler(&m_network_handler, m_monitor);
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view) return;
    const char* uri = webkit_web_view_get_uri(view);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // The address of a load the page began is not known yet: the time-out reads it.
        self->end_load_watch();
        self->m_load_timer = g_timeout_add(milliseconds(self->m_timing.load_timeout), on_load_timeout, self);
        break;
      case WEBKIT_LOAD_COMMITTED:
        self->end_load_watch();
        self->m_showing = is_recovery_address(uri);
        if (self->m_showing) {
          cancel(self->m_alive_timer);
          self->schedule_retry();
        } else {
          cancel(self->m_retry_timer);
          // Only content that stays up ends a run of failures: a retry that commits and dies at
          // once must not start the back-off again from its shortest wait.
          if (!self->m_alive_timer)
            self->m_alive_timer =
                g_timeout_add(milliseconds(self->m_timing.stays_alive), on_stayed_alive, self);
        }
        break;
      default:
        break;
    }
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                 gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view) return FALSE;
    self->end_load_watch();
    // A load that was stopped or replaced, or one the engine turned down by policy (a download,
    // a server failure already handled), is no failure to reach the app.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
        error->domain == WEBKIT_DOWNLOAD_ERROR)
      return FALSE;
    if (!is_web_address(uri)) return FALSE;
    self->show(RecoveryReason::Unreachable, uri);
    return TRUE;
  }

  // A certificate the engine does not trust: shown as unreachable, never with a way around it.
  static gboolean on_tls_failed(WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view) return FALSE;
    self->end_load_watch();
    self->show(RecoveryReason::Unreachable, uri ? uri : "");
    return TRUE;
  }

  // The main document's response (the engine hands it on with the first part of the body, or all
  // of a short one): it has started to arrive, so a slow rest, or a decision on it that takes its
  // time, is no time-out. A server failure counts as unreachable; its own error page is not shown.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view || type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
    self->end_load_watch();
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
    guint status = webkit_uri_response_get_status_code(response);
    if (status < 500 || status > 599) return FALSE;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    if (!is_web_address(uri)) return FALSE;
    std::string address = uri;
    webkit_policy_decision_ignore(decision);
    self->show(RecoveryReason::Unreachable, address);
    return TRUE;
  }

  // The document went with its process; a normal reload replaces it, so what the native side kept
  // for it goes the way it goes on any reload. A process that keeps ending gets no more reloads:
  // until the content stays up, each further end shows the shell's page with a longer wait.
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    self->end_load_watch();
    cancel(self->m_alive_timer);
    ++self->m_deaths;
    const char* uri = webkit_web_view_get_uri(view);
    std::string address = is_web_address(uri) ? uri : self->m_tried;
    bool gave_up = self->m_deaths >= self->m_timing.deaths_before_giving_up;
    if (gave_up || self->m_showing) {
      // The shell's page went with the process too: it has to be drawn again.
      self->m_showing = false;
      self->show(gave_up ? RecoveryReason::KeepsStopping : self->m_reason, address);
      return;
    }
    webkit_web_view_reload(view);
  }

  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    if (!self->m_view || !available || !self->m_showing) return;
    cancel(self->m_retry_timer);
    self->retry();
  }

 private:
  static void cancel(guint& source) {
    if (source) g_source_remove(source);
    source = 0;
  }

  // The load a time-out ended the wait for, and the probe that asks its server, stop together.
  void end_load_watch() {
    cancel(m_load_timer);
    m_probe.cancel();
  }

  static gboolean on_load_timeout(gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    self->m_load_timer = 0;
    // The web view shows a load the page began under its address only once it commits.
    WebKitWebResource* loading = webkit_web_view_get_main_resource(self->m_view);
    const char* uri = loading ? webkit_web_resource_get_uri(loading) : nullptr;
    if (!is_web_address(uri)) return G_SOURCE_REMOVE;
    // A server that has sent its response's headers is slow, not unreachable: the load is given
    // another while. One that sends nothing within the probe's own wait is unreachable.
    std::string address = uri;
    auto wait = std::min(self->m_timing.load_timeout, kLongestProbe);
    self->m_probe.start(address, wait, [self, address](bool answered) {
      if (!self->m_view) return;
      if (answered)
        self->m_load_timer = g_timeout_add(milliseconds(self->m_timing.load_timeout), on_load_timeout, self);
      else
        self->show(RecoveryReason::Unreachable, address);
    });
    return G_SOURCE_REMOVE;
  }

  static gboolean on_stayed_alive(gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    self->m_alive_timer = 0;
    self->m_deaths = 0;
    self->m_next_retry = self->m_timing.first_retry;
    return G_SOURCE_REMOVE;
  }

  static gboolean on_retry(gpointer data) {
    auto* self = static_cast<LoadRecovery*>(data);
    self->m_retry_timer = 0;
    self->retry();
    return G_SOURCE_REMOVE;
  }

  // Whether `address` belongs to the hosted app: the same origin as the address the shell loaded.
  bool in_app(const std::string& address) const {
    auto parsed = Url::parse(address);
    return m_app_origin && parsed && parsed->same_origin(*m_app_origin);
  }

  void show(RecoveryReason reason, std::string tried) {
    // A page elsewhere is not the shell's to bring back: its page and its retries lead to the app.
    bool elsewhere = !in_app(tried);
    if (elsewhere && reason == RecoveryReason::Unreachable) reason = RecoveryReason::ElsewhereUnreachable;
    bool same = m_showing && reason == m_reason && tried == m_tried;
    m_reason = reason;
    m_tried = std::move(tried);
    m_address = elsewhere ? m_app_address : m_tried;
    // A retry that failed leaves the shell's page in place: only the next retry is due.
    if (same) {
      webkit_web_view_stop_loading(m_view);
      schedule_retry();
      return;
    }
    std::string html = recovery_page_html(m_context, m_reason, m_tried, m_address);
    webkit_web_view_load_html(m_view, html.c_str(), std::string(kRecoveryAddress).c_str());
  }

  void schedule_retry() {
    cancel(m_retry_timer);
    m_retry_timer = g_timeout_add(milliseconds(m_next_retry), on_retry, this);
    m_next_retry = std::min(m_next_retry * 2, m_timing.longest_retry);
  }

  void retry() {
    if (!m_view || !m_showing || m_address.empty()) return;
    webkit_web_view_load_uri(m_view, m_address.c_str());
  }

  const ApplicationContext& m_context;
  RecoveryTiming m_timing;
  WebKitWebView* m_view;
  GNetworkMonitor* m_monitor = nullptr;
  gulong m_network_handler = 0;
  // The hosted app's address, which the shell loaded first, and its origin.
  std::string m_app_address;
  std::optional<Url> m_app_origin;
  // The address that failed, and the one the shell's page brings back.
  std::string m_tried;
  std::string m_address;
  RecoveryReason m_reason = RecoveryReason::Unreachable;
  // Whether the shell's page is the web view's committed document.
  bool m_showing = false;
  guint m_load_timer = 0;
  ArrivalProbe m_probe;
  guint m_retry_timer = 0;
  guint m_alive_timer = 0;
  std::chrono::milliseconds m_next_retry;
  // Ends of the web process since the content last stayed up.
  int m_deaths = 0;
};

}  // namespace

void set_app_address(WebKitWebView* view, const std::string& address) {
  if (auto* recovery = attached<LoadRecovery>(view, kRecoveryKey)) recovery->set_app_address(address);
}

void watch_load_recovery(Application& app, WebKitWebView* view) {
  auto* recovery =
      attach(view, kRecoveryKey, std::make_unique<LoadRecovery>(app.context(), app.recovery_timing(), view));
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadRecovery::on_load_changed), recovery);
  g_signal_connect(view, "load-failed", G_CALLBACK(LoadRecovery::on_load_failed), recovery);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(LoadRecovery::on_tls_failed), recovery);
  g_signal_connect(view, "decide-policy", G_CALLBACK(LoadRecovery::on_decide_policy), recovery);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(LoadRecovery::on_web_process_terminated),
                   recovery);
  g_signal_connect(view, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<LoadRecovery*>(data)->stop(); }),
                   recovery);
}

}  // namespace veltrane
