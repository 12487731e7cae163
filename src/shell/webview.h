#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/resource_store.h"
#include "support/script_target.h"

namespace veltrane {

class Window;

// A web view inside a window. The toolkit objects live in the implementation; only the main
// thread touches them. Methods are main-thread only unless they say otherwise.
class Webview final : public ScriptTarget, public std::enable_shared_from_this<Webview> {
 public:
  struct Impl;
  explicit Webview(std::unique_ptr<Impl> impl);
  ~Webview() override;

  // Any thread.
  const std::string& label() const override;
  // Any thread; scripts reach the page in posting order, and nothing runs once the view is gone.
  void evaluate_script(std::string script) override;
  // Any thread.
  std::shared_ptr<Window> window() const;
  // Any thread. The page's resource table; it ends with the web view, and is emptied when the
  // web process ends.
  ResourceStore& resources();
  // Any thread: false once the web view was destroyed.
  bool alive() const;
  // Any thread: the number of the document shown now; each commit of the top-level frame counts up.
  std::uint64_t document() const;

  std::string document_address() const;
  // Loads the hosted app from `address`, the address its recovery brings back.
  void load(const std::string& address);

  // The WebKitWebView, for the toolkit side of the shell and for tests.
  void* native_handle() const;
  Impl& impl() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace veltrane
