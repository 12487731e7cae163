#include "shell/wayland_app_id.h"

#include <memory>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

#ifdef GDK_WINDOWING_WAYLAND
// The toolkit names a toplevel after the program as it makes it, on the window's first map, and
// offers no other id at that moment. The program's name is lent to the window's id from its
// realize to its map, and given back before anything else reads it: the engine's data folders
// and everything else named after the program keep their names.
struct LentName {
  std::string id;
  std::string program;
  bool lent = false;
};

void on_realize(GtkWidget* widget, gpointer data) {
  auto* name = static_cast<LentName*>(data);
  if (!GDK_IS_WAYLAND_WINDOW(gtk_widget_get_window(widget)) || name->lent) return;
  const char* program = g_get_prgname();
  name->program = program ? program : "";
  g_set_prgname(name->id.c_str());
  name->lent = true;
}

void on_map(GtkWidget* widget, gpointer data) {
  auto* name = static_cast<LentName*>(data);
  if (name->lent) {
    g_set_prgname(name->program.c_str());
    name->lent = false;
  }
  // A toplevel made again (hidden and shown) gets the id at once, as well.
  if (GdkWindow* surface = gtk_widget_get_window(widget); surface && GDK_IS_WAYLAND_WINDOW(surface))
    gdk_wayland_window_set_application_id(surface, name->id.c_str());
}
#endif

}  // namespace

void announce_wayland_app_id([[maybe_unused]] GtkWindow* window, [[maybe_unused]] std::string id) {
#ifdef GDK_WINDOWING_WAYLAND
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) return;
  auto* name = attach(window, "veltrane-wayland-app-id",
                      std::make_unique<LentName>(LentName{std::move(id), {}, false}));
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), name);
  g_signal_connect(window, "map", G_CALLBACK(on_map), name);
#endif
}

}  // namespace veltrane
