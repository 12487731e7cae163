#pragma once

#include <optional>
#include <string>

#include "settings/theme.h"
#include "shell/window_placement.h"
#include "support/result.h"

namespace veltrane {

class Window;

// What the toolkit and the window manager report about a window, in logical pixels.
// Main-thread only unless a function says otherwise.
namespace window_state {

// Device pixels per logical pixel, at least 1.
int scale_factor(Window& window);
// The client area on the desktop.
LogicalRect inner_bounds(Window& window);
// The frame as the user sees it: decorations included, a shadow drawn around it not.
LogicalRect outer_bounds(Window& window);

bool is_fullscreen(Window& window);
bool is_minimized(Window& window);
bool is_maximized(Window& window);
bool is_focused(Window& window);
bool is_decorated(Window& window);
bool is_resizable(Window& window);
bool is_closable(Window& window);
bool is_visible(Window& window);
bool is_enabled(Window& window);
bool is_always_on_top(Window& window);
std::string title(Window& window);

// Any thread: the theme fixed by the window's definition; nullopt when it follows the desktop.
std::optional<Theme> fixed_theme(Window& window);

// The pointer on the desktop, in logical pixels; (0, 0) on a Wayland display, which keeps it secret.
Result<LogicalPoint> cursor_position();

// Maximizes a window that is not maximized, else restores it.
void toggle_maximize(Window& window);

}  // namespace window_state

}  // namespace veltrane
