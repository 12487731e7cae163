#pragma once

#include "bridge/plugin.h"

namespace veltrane {

// The "resources" family: closes entries of the resource tables, looking in the calling web
// view's table, then its window's, then the application's.
class ResourcesPlugin final : public Plugin {
 public:
  std::string_view name() const override;
  const CommandTable& commands() const override;
  std::vector<std::string> error_texts() const override;
};

}  // namespace veltrane
