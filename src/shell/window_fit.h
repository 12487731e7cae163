#pragma once

#include <gtk/gtk.h>

#include "settings/window_definition.h"
#include "shell/window_placement.h"

namespace veltrane {

// Gives a window that is not yet shown the largest size up to its definition's that fits the
// monitor's work area, and returns that size. Once the window is on screen and its frame (the
// window manager's, or the title bar it draws itself) is known, a frame that still does not fit
// shrinks the window once more and, for a centred window, centres the frame.
LogicalSize fit_to_work_area(GtkWindow* window, const WindowDefinition& definition, GdkMonitor* monitor);

}  // namespace veltrane
