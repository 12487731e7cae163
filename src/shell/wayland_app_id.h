#pragma once

#include <string>

#include <gtk/gtk.h>

namespace veltrane {

// Under Wayland, gives the window the application id `id` once it is shown, so that desktops
// match it to the desktop entry named after the same id. The toolkit would announce the program
// name instead. Nothing happens on other displays, which match the window by its class.
void announce_wayland_app_id(GtkWindow* window, std::string id);

}  // namespace veltrane
