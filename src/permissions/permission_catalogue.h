#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// One grantable permission of a plug-in: the commands it allows or denies.
struct PermissionRecord {
  std::string identifier;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<std::string> description;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

// A named group of permissions or other sets. Members keep their stored order.
struct PermissionSetRecord {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct PermissionManifest {
  std::string key;
  std::optional<PermissionSetRecord> default_set;
  std::map<std::string, PermissionRecord, std::less<>> permissions;
  std::map<std::string, PermissionSetRecord, std::less<>> named_sets;
  std::optional<Json> global_scope_schema;
};

struct PermissionCatalogue {
  std::map<std::string, PermissionManifest, std::less<>> manifests;

  const PermissionManifest* find(std::string_view key) const;
};

// Whether a plug-in's default set is part of the umbrella set `core:default`.
enum class Umbrella { member, outside };

// The constant description of one plug-in's manifest, from which its records are made.
struct ManifestSource {
  std::string_view key;
  Umbrella umbrella;
  std::span<const std::string_view> commands;
  std::span<const std::string_view> default_members;
};

inline constexpr std::string_view kUmbrellaKey = "core";
inline constexpr std::string_view kDefaultSetName = "default";

// Makes every manifest of `sources` (an `allow-` and a `deny-` permission per command, and the
// default set) plus the umbrella manifest "core", whose default set names the default sets of the
// umbrella members in source order. Fails on a duplicate key, command or a default member that
// names no permission of its manifest.
Result<PermissionCatalogue> build_permission_catalogue(std::span<const ManifestSource> sources);

}  // namespace veltrane
