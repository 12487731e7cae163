#pragma once

#include <memory>
#include <string>
#include <vector>

#include "events/other_client_drag.h"

namespace veltrane::testing {

// Another Wayland client that drags a list of URIs (the program of tests/wayland/drag_source.c
// with a window of its own), moved by the pointer of the test's sway: a press on its window picks
// the files up, moves carry them over the target, a release drops them.
class WaylandDragSource : public OtherClientDrag {
 public:
  explicit WaylandDragSource(const std::vector<std::string>& uris);
  ~WaylandDragSource() override;
  WaylandDragSource(const WaylandDragSource&) = delete;
  WaylandDragSource& operator=(const WaylandDragSource&) = delete;

  bool ready() override;
  bool move_over(GtkWidget* widget, int x, int y) override;
  bool drop() override;
  bool finished() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane::testing
