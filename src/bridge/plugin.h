#pragma once

#include <string>
#include <string_view>

namespace veltrane {

class Invocation;
class Window;

// One command family.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;
  // A script installed into every page after the main bridge script; empty for none.
  virtual std::string page_script() const { return {}; }
  // Runs the command, answering through the invocation's resolver now or later. Returns false,
  // leaving the invocation untouched, when the family does not know the command.
  virtual bool handle(Invocation& invocation) = 0;
  // A new window exists, on the main thread; families that dress windows (menu bars) hook in here.
  virtual void on_window_created(Window&) {}
};

}  // namespace veltrane
