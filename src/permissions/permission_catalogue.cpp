/*
 * Expands the constant manifest sources into the table that maps a key to its permissions. The
 * umbrella manifest goes in first, then each source is expanded, with its permissions made before
 * its default set so that the set's names can be checked against them. The first failure ends the
 * build with an error, so a caller gets a full catalogue or none.
 */
#include "permissions/permission_catalogue.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace veltrane {

namespace {

// "set_as_app_menu" -> "allow-set-as-app-menu".
std::string permission_identifier(std::string_view action, std::string_view command) {
  std::string identifier = fmt::format("{}-{}", action, command);
  // Starts at the dash after the action, so only the command part changes. `a_b` and `a-b` both
  // become `allow-a-b`, which add_permission then reports as a duplicate.
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(action.size()), identifier.end(), '_', '-');
  return identifier;
}

Result<void> add_permission(PermissionManifest& manifest, PermissionRecord record) {
  // Copied before the record is moved, because both the map key and the error text need it.
  std::string identifier = record.identifier;
  if (!manifest.permissions.emplace(identifier, std::move(record)).second) {
    return fail(fmt::format("manifest {} lists permission {} twice", manifest.key, identifier));
  }
  return {};
}

Result<PermissionManifest> build_manifest(const ManifestSource& source) {
  PermissionManifest manifest;
  manifest.key = source.key;
  for (std::string_view command : source.commands) {
    PermissionRecord allow;
    allow.identifier = permission_identifier("allow", command);
    allow.allow_commands.emplace_back(command);
    PermissionRecord deny;
    deny.identifier = permission_identifier("deny", command);
    deny.deny_commands.emplace_back(command);
    if (auto added = add_permission(manifest, std::move(allow)); !added) return added.take_error();
    if (auto added = add_permission(manifest, std::move(deny)); !added) return added.take_error();
  }
  PermissionSetRecord set;
  set.identifier = kDefaultSetName;
  for (std::string_view member : source.default_members) {
    // Default members are full identifiers such as `allow-show`, not command names.
    if (!manifest.permissions.contains(member)) {
      return fail(fmt::format("default set of {} names unknown permission {}", source.key, member));
    }
    set.members.emplace_back(member);
  }
  manifest.default_set = std::move(set);
  return manifest;
}

PermissionManifest build_umbrella(std::span<const ManifestSource> sources) {
  PermissionManifest manifest;
  manifest.key = kUmbrellaKey;
  PermissionSetRecord set;
  set.identifier = kDefaultSetName;
  for (const ManifestSource& source : sources) {
    // build_manifest gives every source a default set, so `key:default` has a target once the
    // build succeeds.
    if (source.umbrella == Umbrella::member)
      set.members.push_back(fmt::format("{}:{}", source.key, kDefaultSetName));
  }
  manifest.default_set = std::move(set);
  return manifest;
}

}  // namespace

const PermissionManifest* PermissionCatalogue::find(std::string_view key) const {
  auto it = manifests.find(key);
  return it == manifests.end() ? nullptr : &it->second;
}

Result<PermissionCatalogue> build_permission_catalogue(std::span<const ManifestSource> sources) {
  PermissionCatalogue catalogue;
  // Claims the key `core`, so a source with that key fails as a duplicate below.
  catalogue.manifests.emplace(kUmbrellaKey, build_umbrella(sources));
  for (const ManifestSource& source : sources) {
    VELTRANE_TRY(manifest, build_manifest(source));
    if (!catalogue.manifests.emplace(manifest.key, std::move(manifest)).second) {
      return fail(fmt::format("permission manifest {} is defined twice", source.key));
    }
  }
  return catalogue;
}

}  // namespace veltrane
