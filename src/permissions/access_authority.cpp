/*
 * Decides whether a command may run for a given window, web view and origin. make_access_authority
 * builds the catalogue, resolves the main window's capability against it into a table, and passes
 * both to create, which checks the table before an authority exists. resolve relies on that check,
 * and denials are consulted before grants.
 */
#include "permissions/access_authority.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "permissions/builtin_catalogue.h"
#include "permissions/capability.h"

namespace veltrane {

namespace {

// Compares only the fields that decide whom an entry admits; the others may differ within a key.
bool same_rule(const AccessEntry& a, const AccessEntry& b) {
  return a.windows == b.windows && a.webviews == b.webviews && a.origin == b.origin;
}

Result<void> check_uniform(const std::map<std::string, std::vector<AccessEntry>, std::less<>>& map) {
  for (const auto& [key, entries] : map) {
    for (const AccessEntry& entry : entries) {
      // Comparing with the first entry is enough, since equality carries over to the rest. A key
      // with no entries passes.
      if (!same_rule(entry, entries.front())) {
        return fail(fmt::format("access entries of {} differ in their labels or origin", key));
      }
    }
  }
  return {};
}

// The only capability granted here: the window labelled "main", local origin, the "core:default"
// permission.
Capability main_window_capability() {
  return Capability{
      .windows = {"main"}, .webviews = {}, .origin = OriginRule::local(), .permissions = {"core:default"}};
}

}  // namespace

Result<std::shared_ptr<const AccessAuthority>> AccessAuthority::create(PermissionCatalogue catalogue,
                                                                       AccessTable table) {
  // The allowed map is checked first, so its error is the one reported when both maps fail.
  if (auto uniform = check_uniform(table.allowed); !uniform) return uniform.take_error();
  if (auto uniform = check_uniform(table.denied); !uniform) return uniform.take_error();
  return std::shared_ptr<const AccessAuthority>(new AccessAuthority(std::move(catalogue), std::move(table)));
}

// An empty optional means refused. A returned span has at least one entry and owns none of them,
// so it must not outlive what it views.
std::optional<std::span<const AccessEntry>> AccessAuthority::resolve(std::string_view command,
                                                                     std::string_view window_label,
                                                                     std::string_view webview_label,
                                                                     const RequestOrigin& origin) const {
  if (auto denied = m_table.denied_entries(command)) {
    // A denial is matched by origin alone; the labels are not consulted, so one match refuses the
    // command for every window.
    auto origin_matches = [&origin](const AccessEntry& entry) { return entry.origin.matches(origin); };
    if (std::ranges::any_of(*denied, origin_matches)) return std::nullopt;
  }
  auto allowed = m_table.allowed_entries(command);
  // A command with no allowed entry is refused by default.
  if (!allowed) return std::nullopt;
  auto admits = [&](const AccessEntry& entry) { return entry.admits(origin, window_label, webview_label); };
  // Entries of one key share their rule (checked in create), so the admitted ones are one run.
  auto first = std::ranges::find_if(*allowed, admits);
  if (first == allowed->end()) return std::nullopt;
  // The run ends at the first entry not admitted: with three entries sharing an admitting rule,
  // the span holds all three.
  auto last = std::find_if_not(first, allowed->end(), admits);
  return std::span<const AccessEntry>(first, last);
}

Result<std::shared_ptr<const AccessAuthority>> make_access_authority() {
  VELTRANE_TRY(catalogue, build_permission_catalogue(builtin_manifests()));
  VELTRANE_TRY(table, resolve_capability(catalogue, main_window_capability()));
  // The catalogue is moved only now because resolve_capability above still reads it.
  return AccessAuthority::create(std::move(catalogue), std::move(table));
}

}  // namespace veltrane
