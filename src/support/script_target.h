#pragma once

#include <string>

namespace veltrane {

// Something that runs scripts in a page: a web view. Channels and the event bus send through
// it, so their logic does not depend on the toolkit.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual const std::string& label() const = 0;
  // Safe from any thread. Scripts reach the page in the order in which they were posted;
  // a target whose page is gone drops them.
  virtual void evaluate_script(std::string script) = 0;
};

}  // namespace veltrane
