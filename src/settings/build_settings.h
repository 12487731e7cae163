#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/url.h"

namespace veltrane {

// A local folder holding the application's content.
struct FrontendFolder {
  std::filesystem::path path;
  bool operator==(const FrontendFolder&) const = default;
};

// A list of local files making up the application's content.
struct FrontendFiles {
  std::vector<std::filesystem::path> files;
  bool operator==(const FrontendFiles&) const = default;
};

// Where the application's content comes from: an address, or local files.
using FrontendSource = std::variant<Url, FrontendFolder, FrontendFiles>;

struct BuildSettings {
  std::optional<FrontendSource> frontend;
  std::optional<Url> dev_url;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  std::vector<std::filesystem::path> additional_watch_folders;
  bool operator==(const BuildSettings&) const = default;
};

}  // namespace veltrane
