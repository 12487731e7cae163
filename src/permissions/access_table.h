#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/label_pattern.h"
#include "permissions/origin_rule.h"
#include "support/json.h"

namespace veltrane {

// One grant of one command.
struct AccessEntry {
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  OriginRule origin = OriginRule::local();
  std::optional<std::uint64_t> scope_id;

  // Whether the entry grants the command to this caller. Web-view patterns are tried first;
  // either kind of label match is enough.
  bool admits(const RequestOrigin& request_origin, std::string_view window_label,
              std::string_view webview_label) const;
};

// Scope records are never populated here; they are kept as the JSON they would be written as.
using ScopeRecord = Json;

// The grant worked out per command key. Maps compare transparently, so lookups by string_view
// do not allocate.
struct AccessTable {
  std::map<std::string, std::vector<AccessEntry>, std::less<>> allowed;
  std::map<std::string, std::vector<AccessEntry>, std::less<>> denied;
  std::map<std::uint64_t, ScopeRecord> command_scopes;
  std::map<std::string, ScopeRecord, std::less<>> global_scopes;
  bool has_app_permissions = false;

  // The entries stored under exactly `command_key`, or nothing when the key is absent.
  std::optional<std::span<const AccessEntry>> allowed_entries(std::string_view command_key) const;
  std::optional<std::span<const AccessEntry>> denied_entries(std::string_view command_key) const;
};

}  // namespace veltrane
