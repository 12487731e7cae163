#pragma once

#include "bridge/plugin.h"

namespace veltrane {

// The "webview" family: the list of web views and each one's bounds inside its window.
// Every command runs as a task; bounds are read on the main thread and answered there.
class WebviewPlugin final : public Plugin {
 public:
  WebviewPlugin();

  std::string_view name() const override { return "webview"; }
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;

 private:
  CommandTable m_commands;
};

}  // namespace veltrane
