#pragma once

#include "bridge/plugin.h"
#include "settings/directories.h"
#include "shell/application_context.h"

namespace veltrane {

// The "path" family: path arithmetic and well-known directories, answered at once on the
// calling thread. Results depend on the environment and the current directory at call time.
class PathPlugin final : public Plugin {
 public:
  // Looks directories up in this process's environment, for the context's identifier and package.
  explicit PathPlugin(const ApplicationContext& context);

  std::string_view name() const override;
  std::string page_script() const override;
  const CommandTable& commands() const override { return m_commands; }
  std::vector<std::string> error_texts() const override;

 private:
  CommandTable m_commands;
};

}  // namespace veltrane
