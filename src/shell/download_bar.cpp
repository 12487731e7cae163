/*
 * Builds and updates the lines that show downloads at the bottom of a window. Adding a line finds
 * or makes the window's single bar, then hangs the line's state on its widget, where the later
 * calls and the button handler look it up again. A line starts out running; being saved or failing
 * ends it once, after which further updates are ignored and a timer removes it. Closing a line
 * destroys its widget, and the bar hides itself when its last line has gone.
 */
#include "shell/download_bar.h"

#include <memory>

#include "shell/desktop_open.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

constexpr char kBarKey[] = "veltrane-download-bar";
constexpr char kLineKey[] = "veltrane-download-line";
// An ended download's line stays this long, then leaves the page its room again.
constexpr guint kLineLifetimeSeconds = 30;

// Positive, because the toolkit's own response numbers, such as the one for closing, are negative.
enum LineResponse { kOpen = 1, kShowInFolder = 2 };

// The state of one line. The widgets are plain pointers into the line's own info bar, while the
// download is held by a reference so that the close button can still cancel it.
struct Line {
  GObjectPtr<WebKitDownload> download;
  GtkLabel* status = nullptr;
  GtkProgressBar* progress = nullptr;
  GtkWidget* open = nullptr;
  GtkWidget* show = nullptr;
  std::string path;
  bool ended = false;
  guint expiry = 0;

  ~Line() {
    // A timer left running would fire with a widget that is gone; 0 means none is pending.
    if (expiry) g_source_remove(expiry);
  }
};

Line* line_of(GtkWidget* line) { return attached<Line>(line, kLineKey); }

void close_line(GtkWidget* widget) {
  Line* line = line_of(widget);
  if (!line) return;
  // Once the download has ended there is nothing to cancel, and closing only takes the line away.
  if (!line->ended) webkit_download_cancel(line->download.get());
  gtk_widget_destroy(widget);
}

void on_response(GtkInfoBar* bar, int response, gpointer) {
  GtkWidget* widget = GTK_WIDGET(bar);
  Line* line = line_of(widget);
  if (!line) return;
  if (response == kOpen) open_with_default_application(widget, line->path);
  else if (response == kShowInFolder) show_in_folder(widget, line->path);
  else close_line(widget);
}

// Callers have checked that the line exists and has not ended, so a line gets at most one timer.
void expire_later(GtkWidget* widget) {
  Line* line = line_of(widget);
  line->ended = true;
  line->expiry = g_timeout_add_seconds(
      kLineLifetimeSeconds,
      [](gpointer data) -> gboolean {
        auto* widget = static_cast<GtkWidget*>(data);
        // Cleared before the widget goes, so the line's destructor leaves this source to the
        // return value below.
        line_of(widget)->expiry = 0;
        gtk_widget_destroy(widget);
        return G_SOURCE_REMOVE;
      },
      widget);
}

GtkWidget* bar_of(GtkBox* box) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(box));
  if (auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kBarKey))) return bar;
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(bar, "download-bar");
  gtk_box_pack_end(box, bar, FALSE, FALSE, 0);
  // Below the web views, which are packed from the end too.
  gtk_box_reorder_child(box, bar, 0);
  // Stored without a reference, so the handler below must clear it; otherwise the next download
  // would be given a destroyed bar.
  g_object_set_data(G_OBJECT(window), kBarKey, bar);
  // The window holds the bar, so it is still there when the bar goes.
  g_signal_connect(bar, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer window) {
                     g_object_set_data(G_OBJECT(window), kBarKey, nullptr);
                   }),
                   window);
  // The toolkit runs this after the child has left, so an empty list means that was the last line.
  // The hidden bar stays in the window for the next download.
  g_signal_connect(bar, "remove", G_CALLBACK(+[](GtkContainer* bar, GtkWidget*, gpointer) {
                     GListPtr children(gtk_container_get_children(bar));
                     if (!children) gtk_widget_hide(GTK_WIDGET(bar));
                   }),
                   nullptr);
  return bar;
}

GtkWidget* action_button(GtkInfoBar* bar, const char* label, int response, const char* name) {
  GtkWidget* button = gtk_info_bar_add_button(bar, label, response);
  gtk_widget_set_name(button, name);
  // A click leaves the keyboard with the page.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

// The answered widget belongs to the bar and can go at any time, by its close button or the timer,
// so a caller that keeps it needs a weak pointer.
GtkWidget* add_download_line(GtkBox* box, WebKitDownload* download, const std::string& name) {
  GtkWidget* bar = bar_of(box);
  GtkWidget* widget = gtk_info_bar_new();
  auto* info = GTK_INFO_BAR(widget);
  gtk_info_bar_set_message_type(info, GTK_MESSAGE_INFO);
  auto* line = attach(widget, kLineKey, std::make_unique<Line>());
  line->download = retain(download);

  GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* title = gtk_label_new(name.c_str());
  gtk_widget_set_name(title, "download-name");
  gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  GtkWidget* status = gtk_label_new("Starting…");
  gtk_widget_set_name(status, "download-status");
  gtk_label_set_xalign(GTK_LABEL(status), 0);
  gtk_label_set_ellipsize(GTK_LABEL(status), PANGO_ELLIPSIZE_END);
  GtkWidget* progress = gtk_progress_bar_new();
  gtk_box_pack_start(GTK_BOX(text), title, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), progress, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_info_bar_get_content_area(info)), text, TRUE, TRUE, 0);
  line->status = GTK_LABEL(status);
  line->progress = GTK_PROGRESS_BAR(progress);
  line->open = action_button(info, "Open", kOpen, "download-open");
  line->show = action_button(info, "Show in folder", kShowInFolder, "download-show-in-folder");
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(close, "download-close");
  gtk_widget_set_tooltip_text(close, "Close");
  gtk_widget_set_focus_on_click(close, FALSE);
  gtk_info_bar_add_action_widget(info, close, GTK_RESPONSE_CLOSE);
  g_signal_connect(widget, "response", G_CALLBACK(on_response), nullptr);

  gtk_box_pack_start(GTK_BOX(bar), widget, FALSE, FALSE, 0);
  gtk_widget_show_all(widget);
  // Has to follow the call that shows everything, which would reveal the buttons before there is a
  // file to open.
  gtk_widget_hide(line->open);
  gtk_widget_hide(line->show);
  // Shows the bar alone: showing its children too would bring back the hidden buttons and progress
  // bars of other lines.
  gtk_widget_show(bar);
  return widget;
}

void show_download_progress(GtkWidget* widget, double fraction, std::uint64_t received, std::uint64_t total) {
  Line* line = line_of(widget);
  if (!line || line->ended) return;
  gtk_progress_bar_set_fraction(line->progress, fraction);
  GCharPtr done(g_format_size(received));
  // A total of 0 means the size is unknown. 1500000 of 3000000 bytes reads "1.5 MB of 3.0 MB";
  // without a total it is just "1.5 MB".
  if (total > 0) {
    GCharPtr whole(g_format_size(total));
    GCharPtr text(g_strdup_printf("%s of %s", done.get(), whole.get()));
    gtk_label_set_text(line->status, text.get());
  } else {
    gtk_label_set_text(line->status, done.get());
  }
}

void show_download_saved(GtkWidget* widget, const std::string& path) {
  Line* line = line_of(widget);
  if (!line || line->ended) return;
  // The button handler reads this path, so it is set before the buttons appear.
  line->path = path;
  gtk_progress_bar_set_fraction(line->progress, 1.0);
  gtk_widget_hide(GTK_WIDGET(line->progress));
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  // File names need not be UTF-8, but a label's text must be. For /home/u/Downloads/a.pdf the line
  // reads "Saved in /home/u/Downloads".
  GCharPtr shown(g_filename_display_name(folder.get()));
  GCharPtr text(g_strdup_printf("Saved in %s", shown.get()));
  gtk_label_set_text(line->status, text.get());
  gtk_widget_show(line->open);
  gtk_widget_show(line->show);
  expire_later(widget);
}

void show_download_failed(GtkWidget* widget, const std::string& reason) {
  Line* line = line_of(widget);
  if (!line || line->ended) return;
  // The buttons stay hidden, as no path was stored for them to act on.
  gtk_info_bar_set_message_type(GTK_INFO_BAR(widget), GTK_MESSAGE_ERROR);
  gtk_widget_hide(GTK_WIDGET(line->progress));
  GCharPtr text(g_strdup_printf("Failed: %s", reason.c_str()));
  gtk_label_set_text(line->status, text.get());
  expire_later(widget);
}

}  // namespace veltrane
