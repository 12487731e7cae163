#include "shell/wayland_app_id.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace veltrane {

void announce_wayland_app_id([[maybe_unused]] GtkWindow* window, [[maybe_unused]] std::string id) {
#ifdef GDK_WINDOWING_WAYLAND
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) return;
  // The toplevel role that carries the id exists from the first map on.
  g_signal_connect_data(
      window, "map", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
        GdkWindow* surface = gtk_widget_get_window(widget);
        if (surface && GDK_IS_WAYLAND_WINDOW(surface))
          gdk_wayland_window_set_application_id(surface, static_cast<std::string*>(data)->c_str());
      }),
      new std::string(std::move(id)),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));
#endif
}

}  // namespace veltrane
