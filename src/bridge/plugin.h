#pragma once

#include <string>
#include <string_view>

namespace veltrane {

class Invocation;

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
};

}  // namespace veltrane
