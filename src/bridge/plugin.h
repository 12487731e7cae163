#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_table.h"

namespace veltrane {

class Window;

// One command family.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;
  // A script installed into every page after the main bridge script; empty for none.
  virtual std::string page_script() const { return {}; }
  // The family's commands; the dispatcher runs them as each one declares.
  virtual const CommandTable& commands() const = 0;
  // The texts the family's own commands fail with, "{}" where a value goes; for the reference.
  virtual std::vector<std::string> error_texts() const { return {}; }
  // A new window exists, on the main thread; families that dress windows (menu bars) hook in here.
  virtual void on_window_created(Window&) {}
};

}  // namespace veltrane
