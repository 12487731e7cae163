#pragma once

#include <gtk/gtk.h>

namespace veltrane::client_frame {

// Where a toplevel's parts lie, in the toplevel widget's own coordinates (logical pixels). A window
// that draws its own decoration (always under Wayland) has a shadow around the frame and a title
// bar inside it; a window framed by the window manager has neither, and then client area and
// frame are the whole widget.
struct Layout {
  GdkRectangle client;  // the area the window's content fills
  GdkRectangle frame;   // the window as the user sees it: client area and title bar, no shadow
  bool drawn_by_client = false;
};

// Main-thread only; the window must be realized.
Layout layout(GtkWindow* window);

// The widget that fills the client area, or the window itself when it has no child.
GtkWidget* client_area(GtkWindow* window);

}  // namespace veltrane::client_frame
