/*
 * Finds an asset by binary search; lower_bound stops at the first key not below the wanted one, so
 * equality must still be checked.
 */
#include "settings/asset_set.h"

#include <algorithm>

namespace veltrane {

std::optional<std::span<const std::uint8_t>> AssetSet::lookup(std::string_view key) const {
  auto found =
      std::lower_bound(m_assets.begin(), m_assets.end(), key,
                       [](const Asset& asset, std::string_view wanted) { return asset.key < wanted; });
  if (found == m_assets.end() || found->key != key) return std::nullopt;
  return found->bytes;
}

}  // namespace veltrane
