#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace veltrane {

// The bar at the bottom of a window, below its web views, with a line for each download: the
// file name, its progress, then "Open" and "Show in folder", or why it failed. Lines close with
// their close button (which cancels a download still running) and by themselves a while after
// they end; the bar shows only while it has lines. It takes the page's place in the window's
// box, so it never covers the page nor takes its input.

// Adds a line for `download`, saved as `name`, to the bar of the window whose content box is
// `box`, making the bar on first use. Answers the line, for the calls below.
GtkWidget* add_download_line(GtkBox* box, WebKitDownload* download, const std::string& name);

void show_download_progress(GtkWidget* line, double fraction, std::uint64_t received, std::uint64_t total);
// Done and saved at `path`: the buttons appear.
void show_download_saved(GtkWidget* line, const std::string& path);
// Ended without a file, for `reason`.
void show_download_failed(GtkWidget* line, const std::string& reason);

}  // namespace veltrane
