#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "events/other_client_drag.h"

namespace veltrane::testing {

// Another X client that drags a list of URIs onto a window through the XDND protocol, as a file
// manager does: its own connection and window, the XdndSelection it owns and answers, and the
// enter, position and drop messages it sends.
class XdndSource : public OtherClientDrag {
 public:
  explicit XdndSource(const std::vector<std::string>& uris);
  ~XdndSource() override;
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool ready() override;
  // The pointer is at (x, y) of `widget`, over the X window of its toplevel: the first call
  // enters that window.
  bool move_over(GtkWidget* widget, int x, int y) override;
  bool drop() override;
  bool finished() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane::testing
