#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

// Another X client that drags a list of URIs onto a window through the XDND protocol, as a file
// manager does: its own connection and window, the XdndSelection it owns and answers, and the
// enter, position, drop and leave messages it sends. Its events are read from the main loop.
class XdndSource {
 public:
  explicit XdndSource(std::vector<std::string> uris);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool connected() const;
  // The pointer is at (x, y) of `widget`, over the X window of its toplevel: the first call, and
  // the first after leave(), enters that window.
  void move_over(GtkWidget* widget, int x, int y);
  void leave();
  void drop();
  // Whether the target said it finished with the drop.
  bool finished() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane::testing
