#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "permissions/access_authority.h"
#include "settings/app_settings.h"
#include "settings/asset_set.h"
#include "settings/package_info.h"
#include "support/json.h"

namespace veltrane {

// RGBA pixels borrowed from constant storage.
struct WindowIcon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// How the bridge talks to the page: directly, with no isolation frame.
enum class Pattern { Brownfield };

// Everything the program compiles in, assembled once at start-up and owned by the
// application for the life of the process. Never written after creation.
struct ApplicationContext {
  AppSettings settings;
  AssetSet assets;
  std::optional<WindowIcon> default_window_icon;
  PackageInfo package_info;
  Pattern pattern = Pattern::Brownfield;
  std::shared_ptr<const AccessAuthority> access_authority;
};

}  // namespace veltrane
