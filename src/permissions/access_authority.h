#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "permissions/access_table.h"
#include "permissions/permission_catalogue.h"
#include "permissions/request_origin.h"
#include "support/result.h"

namespace veltrane {

// Owns the catalogue and the resolved table for the life of the process. Both are immutable once
// made, so every method is safe from any thread without a lock.
class AccessAuthority {
 public:
  // Takes ownership of both. Fails when entries under one key carry different label patterns or
  // origin rules: the selection below then could not be one run of the stored entries.
  static Result<std::shared_ptr<const AccessAuthority>> create(PermissionCatalogue catalogue,
                                                               AccessTable table);

  const PermissionCatalogue& catalogue() const { return m_catalogue; }
  const AccessTable& table() const { return m_table; }

  // The allowed entries that grant `command` to this caller, or nothing when refused: a denied
  // entry of matching origin refuses whatever the labels, and otherwise at least one allowed entry
  // must match origin and labels. The span points into the table; no allocation.
  std::optional<std::span<const AccessEntry>> resolve(std::string_view command, std::string_view window_label,
                                                      std::string_view webview_label,
                                                      const RequestOrigin& origin) const;

 private:
  AccessAuthority(PermissionCatalogue catalogue, AccessTable table)
      : m_catalogue(std::move(catalogue)), m_table(std::move(table)) {}
  PermissionCatalogue m_catalogue;  // kept beside the table; only the table decides
  AccessTable m_table;
};

// The compiled-in authority: the built-in catalogue and the one grant, window "main", local
// pages, `core:default`.
Result<std::shared_ptr<const AccessAuthority>> make_access_authority();

}  // namespace veltrane
