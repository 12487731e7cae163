/*
 * Carries out window commands on a GtkWindow and passes a quit on to the application's windows as
 * close requests.
 */
#include "shell/window_actions.h"

#include <gtk/gtk.h>

#include "shell/application.h"
#include "shell/main_thread.h"
#include "shell/window.h"

namespace veltrane {

namespace {

// The state sits on the GdkWindow, which exists only once the widget is realized; before that the
// answer is false, so the toggle asks for fullscreen.
bool is_fullscreen(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN);
}

}  // namespace

void apply_window_action(GtkWindow* window, WindowAction action) {
  main_thread::assert_current();
  if (!window) return;
  switch (action) {
    case WindowAction::Minimize:
      gtk_window_iconify(window);
      break;
    case WindowAction::ToggleMaximize:
      if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
      else
        gtk_window_maximize(window);
      break;
    case WindowAction::ToggleFullscreen:
      if (is_fullscreen(window))
        gtk_window_unfullscreen(window);
      else
        gtk_window_fullscreen(window);
      break;
    case WindowAction::Close:
      gtk_window_close(window);
      break;
  }
}

void request_quit() {
  main_thread::assert_current();
  Application* app = Application::current();
  if (!app) return;
  // Each window answers in its own "delete-event" handler, so some may stay open while others
  // close.
  for (const auto& window : app->windows()) {
    if (window->alive()) window->request_close();
  }
}

}  // namespace veltrane
