#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/build_settings.h"
#include "settings/bundle_settings.h"
#include "settings/security_settings.h"
#include "settings/window_definition.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// A tray icon: its picture and hover text.
struct TrayIconSettings {
  std::filesystem::path icon_path;
  std::optional<std::string> tooltip;
  bool operator==(const TrayIconSettings&) const = default;
};

// Replacements for the per-user application directories derived from the identifier.
struct AppDirectoryOverrides {
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> log;
  bool operator==(const AppDirectoryOverrides&) const = default;
};

struct AppSection {
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  std::optional<TrayIconSettings> tray_icon;
  std::optional<AppDirectoryOverrides> directories;
  bool private_platform_api = false;
  bool inject_global_api = false;  // the page API object on the global scope
  bool identifier_as_toolkit_app_id = false;
  bool operator==(const AppSection&) const = default;
};

// Plug-in name to its settings.
using PluginSettings = std::map<std::string, Json>;

struct AppSettings {
  std::optional<std::string> schema;
  std::string product_name;
  std::optional<std::string> main_binary_name;
  std::string version;
  std::string identifier;
  AppSection app;
  BuildSettings build;
  BundleSettings bundle;
  PluginSettings plugins;
  bool operator==(const AppSettings&) const = default;
};

// The settings of this program with the content loaded from `frontend_url`; fails when the
// address does not parse.
Result<AppSettings> make_app_settings(std::string_view frontend_url);

}  // namespace veltrane
