#include "shell/unresponsive_page.h"

#include <chrono>
#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"

namespace veltrane {

namespace {

using namespace std::chrono_literals;

constexpr const char* kNoticeKey = "veltrane-unresponsive-page";
constexpr const char* kNoticeText = "The page is not responding.";
// How long a page may leave a click unanswered: as long as the engine gives it for a key press.
constexpr std::chrono::milliseconds kProbePatience = 3s;
// After "Wait", how long the page has to answer before the notice comes back.
constexpr std::chrono::milliseconds kAskAgainAfter = 10s;

enum Response { Wait = 1, Reload };

guint after(std::chrono::milliseconds delay, GSourceFunc function, gpointer data) {
  return g_timeout_add(static_cast<guint>(delay.count()), function, data);
}

void cancel(guint& source) {
  if (source) g_source_remove(source);
  source = 0;
}

class UnresponsivePageNotice;

// One script sent to the page; it finds its notice only while the probe is not cancelled.
struct Probe {
  GObjectPtr<GCancellable> cancellable;
  UnresponsivePageNotice* notice;
};

// The engine reports a web process that leaves a key press unanswered, but not one that leaves
// a click unanswered: a click sends the page a script that does nothing, and one that has not
// run in time counts as no answer too.
class UnresponsivePageNotice {
 public:
  UnresponsivePageNotice(GtkWidget* bar, WebKitWebView* view) : m_bar(bar), m_view(view) {
    g_object_add_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
  }
  ~UnresponsivePageNotice() {
    stop();
    if (m_view) g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
  }

  // Nothing more is asked or awaited of this page.
  void stop() {
    cancel(m_ask_again);
    cancel(m_probe_overdue);
    if (m_probe) g_cancellable_cancel(m_probe.get());
    m_probe.reset();
    m_probe_unanswered = false;
  }

  // Shows or hides the notice as the page answers now.
  void follow() {
    if (!m_view) return;
    if (webkit_web_view_get_is_web_process_responsive(m_view) && !m_probe_unanswered) {
      cancel(m_ask_again);
      gtk_widget_hide(m_bar);
    } else if (!m_ask_again) {
      gtk_widget_show(m_bar);
    }
  }

  // A process that ended has nothing left to wait for; the crash recovery takes over.
  void forget_process() {
    stop();
    gtk_widget_hide(m_bar);
  }

  void probe() {
    if (!m_view || m_probe) return;
    m_probe = GObjectPtr<GCancellable>(g_cancellable_new());
    webkit_web_view_evaluate_javascript(m_view, "0", -1, nullptr, nullptr, m_probe.get(), on_probe_answered,
                                        new Probe{retain(m_probe.get()), this});
    m_probe_overdue = after(kProbePatience, on_probe_overdue, this);
  }

  void respond(int response) {
    // The button that was pressed goes with the notice: the keys go back to the page.
    if (m_view) gtk_widget_grab_focus(GTK_WIDGET(m_view));
    if (response == Wait) {
      gtk_widget_hide(m_bar);
      cancel(m_ask_again);
      m_ask_again = after(kAskAgainAfter, on_ask_again, this);
    } else if (response == Reload && m_view) {
      forget_process();
      webkit_web_view_terminate_web_process(m_view);
      webkit_web_view_reload(m_view);
    }
  }

 private:
  static void on_probe_answered(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
    GError* error = nullptr;
    // Its value does not matter, only that it ran (or that the process it waited for is gone).
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    GErrorPtr failure(error);
    if (g_cancellable_is_cancelled(probe->cancellable.get())) return;
    UnresponsivePageNotice* self = probe->notice;
    cancel(self->m_probe_overdue);
    self->m_probe.reset();
    self->m_probe_unanswered = false;
    self->follow();
  }

  static gboolean on_probe_overdue(gpointer data) {
    auto* self = static_cast<UnresponsivePageNotice*>(data);
    self->m_probe_overdue = 0;
    self->m_probe_unanswered = true;
    self->follow();
    return G_SOURCE_REMOVE;
  }

  static gboolean on_ask_again(gpointer data) {
    auto* self = static_cast<UnresponsivePageNotice*>(data);
    self->m_ask_again = 0;
    self->follow();
    return G_SOURCE_REMOVE;
  }

  GtkWidget* m_bar;
  WebKitWebView* m_view;  // weak
  GObjectPtr<GCancellable> m_probe;
  bool m_probe_unanswered = false;
  guint m_probe_overdue = 0;
  guint m_ask_again = 0;
};

UnresponsivePageNotice* notice_of(gpointer bar) {
  return attached<UnresponsivePageNotice>(bar, kNoticeKey);
}

GtkWidget* make_bar() {
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
  GtkWidget* text = gtk_label_new(kNoticeText);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), text);
  gtk_info_bar_add_button(GTK_INFO_BAR(bar), "Wait", Wait);
  gtk_info_bar_add_button(GTK_INFO_BAR(bar), "Reload", Reload);
  gtk_widget_show_all(bar);
  gtk_widget_hide(bar);
  // Showing the window shows everything in it, but this only when the page stops answering.
  gtk_widget_set_no_show_all(bar, TRUE);
  return bar;
}

}  // namespace

void show_when_page_stops_responding(GtkBox* box, WebKitWebView* view) {
  main_thread::assert_current();
  GtkWidget* bar = make_bar();
  attach(bar, kNoticeKey, std::make_unique<UnresponsivePageNotice>(bar, view));
  // Packed from the end after the web view: right above it, below any menu bar.
  gtk_box_pack_end(box, bar, FALSE, FALSE, 0);
  g_signal_connect(bar, "response", G_CALLBACK(+[](GtkInfoBar* bar, int response, gpointer) {
                     notice_of(bar)->respond(response);
                   }),
                   nullptr);
  g_signal_connect(bar, "destroy", G_CALLBACK(+[](GtkWidget* bar, gpointer) { notice_of(bar)->stop(); }),
                   nullptr);
  // These end with the bar, whichever of the two goes first.
  g_signal_connect_object(view, "notify::is-web-process-responsive",
                          G_CALLBACK(+[](GObject*, GParamSpec*, gpointer bar) { notice_of(bar)->follow(); }),
                          bar, GConnectFlags{});
  g_signal_connect_object(view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, int, gpointer bar) {
                            notice_of(bar)->forget_process();
                          }),
                          bar, GConnectFlags{});
  g_signal_connect_object(view, "button-press-event",
                          G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer bar) -> gboolean {
                            notice_of(bar)->probe();
                            return FALSE;
                          }),
                          bar, GConnectFlags{});
}

}  // namespace veltrane
