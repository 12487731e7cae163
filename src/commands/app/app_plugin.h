#pragma once

#include "bridge/plugin.h"

namespace veltrane {

// The "app" family: fixed facts about the application, answered at once on the calling thread.
class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override;
  const CommandTable& commands() const override;
};

}  // namespace veltrane
