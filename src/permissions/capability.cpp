/*
 * Expands a capability's permission identifiers into the table that requests are checked against.
 * resolve_capability compiles the label patterns into one template entry, and GrantExpander walks
 * sets down to single permissions, storing a copy of that entry under each command key. The first
 * failure ends the work and no partial table is returned.
 */
#include "permissions/capability.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace veltrane {

namespace {

constexpr std::string_view kCorePrefix = "core:";

Result<std::vector<LabelPattern>> compile_patterns(const std::vector<std::string>& texts) {
  std::vector<LabelPattern> patterns;
  for (const std::string& text : texts) {
    VELTRANE_TRY(pattern, LabelPattern::compile(text));
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

// "core:window" -> "window", "log" -> "log".
std::string_view plugin_name(std::string_view manifest_key) {
  if (manifest_key.starts_with(kCorePrefix)) manifest_key.remove_prefix(kCorePrefix.size());
  return manifest_key;
}

// Walks identifiers recursively and gathers the results of all expand_full calls in one table. It
// is good for one capability: after a failure m_open_sets may still hold open sets, and
// resolve_capability then abandons the object.
class GrantExpander {
 public:
  GrantExpander(const PermissionCatalogue& catalogue, AccessEntry entry)
      : m_catalogue(catalogue), m_entry(std::move(entry)) {}

  Result<void> expand_full(std::string_view identifier) {
    // The last colon is the split point because manifest keys contain colons themselves:
    // "core:window:allow-title" gives key "core:window" and name "allow-title".
    std::size_t colon = identifier.rfind(':');
    if (colon == std::string_view::npos)
      return fail(fmt::format("permission {} names no plug-in", identifier));
    std::string_view key = identifier.substr(0, colon);
    const PermissionManifest* manifest = m_catalogue.find(key);
    if (!manifest) return fail(fmt::format("permission {} names unknown plug-in {}", identifier, key));
    return expand_in(*manifest, identifier.substr(colon + 1));
  }

  // Callable only on an rvalue, because it moves the table out and leaves the expander spent.
  AccessTable take_table() && { return std::move(m_table); }

 private:
  Result<void> expand_in(const PermissionManifest& manifest, std::string_view name) {
    const PermissionSetRecord* set = nullptr;
    // Sets are looked up before permissions, so a set hides a permission of the same name in its
    // manifest.
    if (name == kDefaultSetName && manifest.default_set) {
      set = &*manifest.default_set;
    } else if (auto it = manifest.named_sets.find(name); it != manifest.named_sets.end()) {
      set = &it->second;
    }
    if (set) return expand_set(manifest, *set);
    auto it = manifest.permissions.find(name);
    if (it == manifest.permissions.end()) {
      return fail(fmt::format("unknown permission {}:{}", manifest.key, name));
    }
    return add(manifest, it->second);
  }

  Result<void> expand_set(const PermissionManifest& manifest, const PermissionSetRecord& set) {
    std::string full = fmt::format("{}:{}", manifest.key, set.identifier);
    // Only sets still being expanded are listed, so this catches a cycle and stops endless
    // recursion. A set reached twice along separate branches is allowed and adds its entries
    // twice.
    if (std::ranges::find(m_open_sets, full) != m_open_sets.end()) {
      return fail(fmt::format("permission set {} includes itself", full));
    }
    m_open_sets.push_back(full);
    for (const std::string& member : set.members) {
      // A member without a colon belongs to this manifest; one with a colon is a full identifier
      // and may lead to another.
      auto expanded =
          member.find(':') == std::string::npos ? expand_in(manifest, member) : expand_full(member);
      if (!expanded) return expanded;
    }
    m_open_sets.pop_back();
    return {};
  }

  Result<void> add(const PermissionManifest& manifest, const PermissionRecord& permission) {
    // Scoped permissions would need scope records in the table; none exist, so refuse rather than drop them.
    if (permission.scope_allow || permission.scope_deny) {
      return fail(fmt::format("permission {}:{} has scopes, which grants cannot carry", manifest.key,
                              permission.identifier));
    }
    std::string_view plugin = plugin_name(manifest.key);
    for (const std::string& command : permission.allow_commands) {
      // Each push copies the same entry, so entries under one key agree on patterns and origin,
      // which AccessAuthority::create requires.
      m_table.allowed[fmt::format("plugin:{}|{}", plugin, command)].push_back(m_entry);
    }
    for (const std::string& command : permission.deny_commands) {
      m_table.denied[fmt::format("plugin:{}|{}", plugin, command)].push_back(m_entry);
    }
    return {};
  }

  const PermissionCatalogue& m_catalogue;
  AccessEntry m_entry;  // the capability's patterns and origin; no permission here carries a scope
  AccessTable m_table;
  std::vector<std::string> m_open_sets;
};

}  // namespace

Result<AccessTable> resolve_capability(const PermissionCatalogue& catalogue, const Capability& capability) {
  VELTRANE_TRY(windows, compile_patterns(capability.windows));
  VELTRANE_TRY(webviews, compile_patterns(capability.webviews));
  GrantExpander expander(catalogue, AccessEntry{.windows = std::move(windows),
                                                .webviews = std::move(webviews),
                                                .origin = capability.origin,
                                                .scope_id = std::nullopt});
  for (const std::string& identifier : capability.permissions) {
    if (auto expanded = expander.expand_full(identifier); !expanded) return expanded.take_error();
  }
  AccessTable table = std::move(expander).take_table();
  table.has_app_permissions = false;  // the application defines no commands of its own
  return table;
}

}  // namespace veltrane
