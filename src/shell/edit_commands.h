#pragma once

typedef struct _GtkWidget GtkWidget;

namespace veltrane {

enum class EditCommand { Copy, Cut, Paste, SelectAll, Undo, Redo };

// Sends `command` to `widget`, the focused widget of a window: a web view runs it as an editing
// command of its page, text entries and text views use their own clipboard signals. Other
// widgets, and undo and redo outside web views, ignore it. Main thread only.
void execute_edit_command(GtkWidget* widget, EditCommand command);

}  // namespace veltrane
