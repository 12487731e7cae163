#pragma once

#include "bridge/plugin.h"

namespace veltrane {

// The "window" family: queries of the native window and the maximize toggle of drag regions.
// Every command runs as a task; toolkit reads are posted to the main thread and answered there.
class WindowPlugin final : public Plugin {
 public:
  WindowPlugin();

  std::string_view name() const override { return "window"; }
  // The drag-region script.
  std::string page_script() const override;
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;

 private:
  CommandTable m_commands;
};

}  // namespace veltrane
