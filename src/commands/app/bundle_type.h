#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The marker text as it stands in this program's data; a packaging step may have replaced
// its last three letters.
std::string bundle_marker();

// The package kind a marker names: "deb", "rpm", "appimage", "pacman", "msi", "nsis", or
// nullopt for any other text.
std::optional<std::string_view> bundle_type_of(std::string_view marker);

// The package kind this program was installed from.
std::optional<std::string_view> bundle_type();

}  // namespace veltrane
