#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

// Another client of the display that drags a list of URIs onto a window, as a file manager does.
// Its events are read from the main loop, so callers wait for its answers with the loop running.
class OtherClientDrag {
 public:
  virtual ~OtherClientDrag() = default;

  // Whether the client is up and can start its drag.
  virtual bool ready() = 0;
  // The dragged files are at (x, y) of `widget` (logical pixels): the first call picks them up.
  virtual bool move_over(GtkWidget* widget, int x, int y) = 0;
  virtual bool drop() = 0;
  // Whether the target said it finished with the drop.
  virtual bool finished() = 0;
};

// The client for the display the test runs on: an X client speaking XDND under X11, the Wayland
// client of tests/wayland/drag_source.c (with the seat's pointer) under Wayland.
std::unique_ptr<OtherClientDrag> other_client_drag(const std::vector<std::string>& uris);

}  // namespace veltrane::testing
