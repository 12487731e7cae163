#include "commands/app/bundle_type.h"

#include <array>
#include <utility>

namespace veltrane {

namespace {

// Packaging finds these 27 bytes in the program file and overwrites the last three letters.
// Volatile reads keep the compiler from folding the text into the code, and no other copy of
// the prefix exists in the program (comparisons read it from here), so the packaging step
// cannot patch the wrong bytes.
[[gnu::used]] volatile const char g_bundle_marker[] = "__SHELL_BUNDLE_TYPE_VAR_APP";

constexpr std::size_t marker_length = sizeof(g_bundle_marker) - 1;
constexpr std::size_t kind_length = 3;
static_assert(marker_length == 27);

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kinds{{
    {"DEB", "deb"},
    {"RPM", "rpm"},
    {"APP", "appimage"},
    {"PAC", "pacman"},
    {"MSI", "msi"},
    {"NSS", "nsis"},
}};

}  // namespace

std::string bundle_marker() {
  std::string text(marker_length, '\0');
  for (std::size_t i = 0; i < marker_length; ++i) text[i] = g_bundle_marker[i];
  return text;
}

std::optional<std::string_view> bundle_type_of(std::string_view marker) {
  constexpr std::size_t prefix_length = marker_length - kind_length;
  if (marker.size() != marker_length) return std::nullopt;
  auto own = bundle_marker();
  if (marker.substr(0, prefix_length) != std::string_view(own).substr(0, prefix_length)) return std::nullopt;
  auto kind = marker.substr(prefix_length);
  for (const auto& [letters, name] : kinds)
    if (kind == letters) return name;
  return std::nullopt;
}

std::optional<std::string_view> bundle_type() {
  return bundle_type_of(bundle_marker());
}

}  // namespace veltrane
