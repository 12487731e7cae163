#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/resource_store.h"

namespace veltrane {

class Application;
class Webview;

// A top-level window holding its web views. The toolkit objects live in the implementation;
// methods are main-thread only unless they say otherwise.
class Window final : public std::enable_shared_from_this<Window> {
 public:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  ~Window();

  // Any thread.
  const std::string& label() const;
  // Any thread.
  std::vector<std::shared_ptr<Webview>> webviews() const;
  // Any thread. The window's resource table.
  ResourceStore& resources();
  // Any thread: false once the window was destroyed.
  bool alive() const;

  // As the window manager's close button: the close request runs first.
  void request_close();
  void destroy();

  // The GtkWindow, for the toolkit side of the shell and for tests.
  void* native_handle() const;
  // The vertical box that holds, from top to bottom, an optional menu bar and the web views.
  void* content_box() const;
  Impl& impl() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane
