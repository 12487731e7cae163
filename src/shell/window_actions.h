#pragma once

typedef struct _GtkWindow GtkWindow;

namespace veltrane {

enum class WindowAction { Minimize, ToggleMaximize, ToggleFullscreen, Close };

// What the shell's own window entries do to `window`. Close asks as the window manager's close
// button does, so a page that holds the window's close keeps it open. Main thread only.
void apply_window_action(GtkWindow* window, WindowAction action);

// Asks every window of the application to close, each as the window manager would; the program
// ends once the last one is gone. Main thread only.
void request_quit();

}  // namespace veltrane
