/*
 * Picks the drag source for the current display: the Wayland one under Wayland, the XDND one in
 * every other case.
 */
#include "events/other_client_drag.h"

#include "events/wayland_drag_source.h"
#include "events/xdnd_source.h"
#include "harness.h"

namespace veltrane::testing {

std::unique_ptr<OtherClientDrag> other_client_drag(const std::vector<std::string>& uris) {
  if (on_wayland()) return std::make_unique<WaylandDragSource>(uris);
  return std::make_unique<XdndSource>(uris);
}

}  // namespace veltrane::testing
