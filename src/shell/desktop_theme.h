#pragma once

#include <cstdint>

#include <glib.h>

#include "settings/theme.h"

namespace veltrane {

// Where the desktop publishes its colour scheme: the settings portal on the session bus.
inline constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalObjectPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kPortalSettingsInterface[] = "org.freedesktop.portal.Settings";
inline constexpr char kAppearanceNamespace[] = "org.freedesktop.appearance";
inline constexpr char kColorSchemeKey[] = "color-scheme";
// How long the bus may take to let us in, and the portal to answer a Read.
inline constexpr int kPortalReadTimeoutMs = 5000;

// The portal's colour-scheme value: 1 prefers dark; 0 (no preference), 2 (light) and anything else are light.
Theme theme_from_color_scheme(std::uint32_t value);

// The theme in a reply to the portal's Read, "(v)" holding v(u); light for any other shape.
Theme theme_from_read_reply(GVariant* reply);

}  // namespace veltrane
