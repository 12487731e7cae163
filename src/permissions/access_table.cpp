/*
 * Finds a command's allowed or denied entries by exact key and tests single entries against a
 * caller. The spans point into the table's vectors, so the table must outlive them unchanged.
 */
#include "permissions/access_table.h"

#include <algorithm>

namespace veltrane {

namespace {

std::optional<std::span<const AccessEntry>> entries_of(
    const std::map<std::string, std::vector<AccessEntry>, std::less<>>& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return std::span<const AccessEntry>(it->second);
}

}  // namespace

bool AccessEntry::admits(const RequestOrigin& request_origin, std::string_view window_label,
                         std::string_view webview_label) const {
  if (!origin.matches(request_origin)) return false;
  auto matches = [](std::string_view label) {
    return [label](const LabelPattern& pattern) { return pattern.matches(label); };
  };
  // An entry with no patterns of either kind admits nobody, because any_of is false for an empty
  // range.
  return std::ranges::any_of(webviews, matches(webview_label)) ||
         std::ranges::any_of(windows, matches(window_label));
}

std::optional<std::span<const AccessEntry>> AccessTable::allowed_entries(std::string_view command_key) const {
  return entries_of(allowed, command_key);
}

std::optional<std::span<const AccessEntry>> AccessTable::denied_entries(std::string_view command_key) const {
  return entries_of(denied, command_key);
}

}  // namespace veltrane
