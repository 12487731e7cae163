#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltrane {

// One page file compiled into the program, under its key ("index.html", "css/app.css").
struct Asset {
  std::string_view key;
  std::span<const std::uint8_t> bytes;
};

// The page files compiled into the program. Read-only; the data lives in constant storage and
// is referenced, not copied. This program embeds none: every page comes from the frontend address.
class AssetSet {
 public:
  constexpr AssetSet() = default;
  // `assets` must be sorted by key.
  explicit constexpr AssetSet(std::span<const Asset> assets) : m_assets(assets) {}

  std::optional<std::span<const std::uint8_t>> lookup(std::string_view key) const;

 private:
  std::span<const Asset> m_assets;
};

}  // namespace veltrane
