#include "shell/drag_drop.h"

#include <string>
#include <utility>
#include <vector>

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"

namespace veltrane {

namespace {

enum class Phase {
  Idle,      // no drag of ours
  Entering,  // the first motion asked for the file list; drag-enter waits for it
  Inside,    // drag-enter was raised
  Dropping,  // dropped before the file list arrived
};

struct DropWatch {
  std::weak_ptr<Webview> webview;
  GObjectPtr<GdkDragContext> context;
  Phase phase = Phase::Idle;
  std::vector<std::string> paths;
  Json position;
  guint pending_leave = 0;

  ~DropWatch() { cancel_leave(); }

  void cancel_leave() {
    if (pending_leave) g_source_remove(pending_leave);
    pending_leave = 0;
  }
  void reset() {
    cancel_leave();
    context.reset();
    phase = Phase::Idle;
    paths.clear();
  }
  bool owns(GdkDragContext* drag) const { return phase != Phase::Idle && context.get() == drag; }
};

GdkAtom uri_list() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// Files from outside the web view; the engine keeps the drags it started itself.
bool is_file_drag(GtkWidget* view, GdkDragContext* drag) {
  if (gtk_drag_get_source_widget(drag) == view) return false;
  for (GList* target = gdk_drag_context_list_targets(drag); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  return false;
}

Json physical_position(GtkWidget* view, int x, int y) {
  const double scale = std::max(1, gtk_widget_get_scale_factor(view));
  return Json{{"x", x * scale}, {"y", y * scale}};
}

// Local file paths of the list; entries that name no local file, or whose path is not UTF-8 and
// so cannot reach the page as text, are left out.
std::vector<std::string> file_paths(GtkSelectionData* selection) {
  std::vector<std::string> paths;
  GStrvPtr uris(gtk_selection_data_get_uris(selection));
  for (gchar** uri = uris.get(); uri && *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path && g_utf8_validate(path.get(), -1, nullptr)) paths.emplace_back(path.get());
  }
  return paths;
}

void raise(DropWatch& watch, ShellEvent event, const Json& payload) {
  auto webview = watch.webview.lock();
  auto window = webview ? webview->window() : nullptr;
  Application* app = Application::current();
  if (!window || !app) return;
  app->hooks().on_shell_event(event, *window, webview.get(), payload);
}

void finish_drop(DropWatch& watch, guint time) {
  raise(watch, ShellEvent::DragDrop, Json{{"paths", watch.paths}, {"position", watch.position}});
  gtk_drag_finish(watch.context.get(), TRUE, FALSE, time);
  watch.reset();
}

gboolean on_motion(GtkWidget* view, GdkDragContext* drag, int x, int y, guint time, gpointer data) {
  auto& watch = *static_cast<DropWatch*>(data);
  if (!is_file_drag(view, drag)) return FALSE;
  Json position = physical_position(view, x, y);
  // A Wayland compositor may send the entering position again as a motion: only a move is
  // drag-over.
  const bool moved = position != watch.position;
  watch.position = std::move(position);
  if (!watch.owns(drag)) {
    watch.reset();
    watch.context = retain(drag);
    watch.phase = Phase::Entering;
    gtk_drag_get_data(view, drag, uri_list(), time);
  } else if (watch.phase == Phase::Inside && moved) {
    raise(watch, ShellEvent::DragOver, Json{{"position", watch.position}});
  }
  gdk_drag_status(drag, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_data_received(GtkWidget* view, GdkDragContext* drag, int, int, GtkSelectionData* selection, guint,
                      guint time, gpointer data) {
  auto& watch = *static_cast<DropWatch*>(data);
  if (!watch.owns(drag) || watch.phase == Phase::Inside) return;
  // The engine never asked for this data.
  g_signal_stop_emission_by_name(view, "drag-data-received");
  watch.paths = file_paths(selection);
  if (watch.phase == Phase::Dropping) {
    finish_drop(watch, time);
    return;
  }
  watch.phase = Phase::Inside;
  raise(watch, ShellEvent::DragEnter, Json{{"paths", watch.paths}, {"position", watch.position}});
}

void on_leave(GtkWidget* view, GdkDragContext* drag, guint, gpointer data) {
  auto& watch = *static_cast<DropWatch*>(data);
  if (!watch.owns(drag)) return;
  g_signal_stop_emission_by_name(view, "drag-leave");
  // The toolkit sends a leave right before every drop: only a leave that no drop follows in the
  // same turn of the loop ends the drag.
  watch.cancel_leave();
  watch.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto& watch = *static_cast<DropWatch*>(data);
        watch.pending_leave = 0;
        const bool entered = watch.phase == Phase::Inside;
        watch.reset();
        if (entered) raise(watch, ShellEvent::DragLeave, nullptr);
        return G_SOURCE_REMOVE;
      },
      &watch);
}

gboolean on_drop(GtkWidget* view, GdkDragContext* drag, int x, int y, guint time, gpointer data) {
  auto& watch = *static_cast<DropWatch*>(data);
  if (!watch.owns(drag)) return FALSE;
  watch.cancel_leave();
  watch.position = physical_position(view, x, y);
  if (watch.phase == Phase::Inside)
    finish_drop(watch, time);
  else
    watch.phase = Phase::Dropping;
  return TRUE;
}

}  // namespace

void watch_file_drops(const std::shared_ptr<Webview>& webview) {
  main_thread::assert_current();
  GtkWidget* view = GTK_WIDGET(webview->impl().view);
  auto* watch = attach(view, "veltrane-drop-watch", std::make_unique<DropWatch>());
  watch->webview = webview;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), watch);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), watch);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), watch);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), watch);
}

}  // namespace veltrane
