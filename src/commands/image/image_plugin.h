#pragma once

#include "bridge/plugin.h"

namespace veltrane {

// The "image" family: RGBA images in the calling web view's resource table. No image file
// format is decoded by this build, so "from_bytes" and "from_path" always fail.
class ImagePlugin final : public Plugin {
 public:
  std::string_view name() const override;
  const CommandTable& commands() const override;
  std::vector<std::string> error_texts() const override;
};

}  // namespace veltrane
