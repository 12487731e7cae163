#pragma once

#include <string>

#include <gtk/gtk.h>

namespace veltrane {

// Opens the file at `path` with the desktop's default application for its type, on the display
// of `widget`. A failure is logged.
void open_with_default_application(GtkWidget* widget, const std::string& path);

// Opens `uri` with the desktop's default application for its scheme or type, on the display of
// `widget`. A failure is logged.
void open_uri_with_default_application(GtkWidget* widget, const std::string& uri);

// Asks the file manager to show the file at `path` selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus); without a file manager that
// answers, opens the folder with the default application instead.
void show_in_folder(GtkWidget* widget, const std::string& path);

}  // namespace veltrane
