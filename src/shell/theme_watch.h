#pragma once

#include "settings/theme.h"
#include "settings/window_definition.h"

namespace veltrane {

class Application;

// Subscribes, once per process, to the portal's colour-scheme changes. The signals arrive on a
// thread of their own and each change is handed to the main loop, which applies it. Without a
// session bus there is no subscription and windows keep the theme they opened with. Main thread.
void watch_desktop_theme();

// The toolkit's dark-variant preference for a new window: its definition's theme, else the
// desktop's, read from the portal without blocking (light without one). Main thread.
void apply_window_theme(const WindowDefinition& definition);

// Sets the dark-variant preference and raises the theme-changed event for every window. Main thread.
void apply_theme(Application& app, Theme theme);

}  // namespace veltrane
