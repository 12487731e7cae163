/*
 * Works out where a GTK window's content and visible frame lie from its style classes and widget
 * allocations. For a window that draws its own decoration, the frame is the child's rectangle
 * joined with the title bar's; otherwise both are the whole widget.
 */
#include "shell/client_frame.h"

namespace veltrane::client_frame {

namespace {

bool has_class(GtkWidget* widget, const char* name) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), name);
}

// The toolkit's own title bar is an internal child of the window, so only forall reaches it.
GtkWidget* title_bar(GtkWindow* window) {
  GtkWidget* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(window),
      [](GtkWidget* child, gpointer data) {
        auto* out = static_cast<GtkWidget**>(data);
        // The first visible match wins; a hidden bar must not stretch the frame.
        if (!*out && gtk_widget_get_visible(child) && has_class(child, "titlebar")) *out = child;
      },
      &found);
  return found;
}

GdkRectangle allocation_of(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return allocation;
}

}  // namespace

GtkWidget* client_area(GtkWindow* window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  return child ? child : GTK_WIDGET(window);
}

Layout layout(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  Layout out;
  out.drawn_by_client = has_class(widget, "csd") || has_class(widget, "solid-csd");
  GtkWidget* client = client_area(window);
  // Without a child there is no separate client rectangle to measure, even if the window draws its
  // own frame.
  if (!out.drawn_by_client || client == widget) {
    out.client =
        out.frame = {0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
    return out;
  }
  out.client = allocation_of(client);
  out.frame = out.client;
  if (GtkWidget* bar = title_bar(window)) {
    GdkRectangle bar_rect = allocation_of(bar);
    // A client at y 60, 600 high, and a bar at y 23, 37 high, give a frame from y 23, 637 high.
    gdk_rectangle_union(&out.frame, &bar_rect, &out.frame);
  }
  return out;
}

}  // namespace veltrane::client_frame
