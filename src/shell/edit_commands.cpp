/*
 * Two lookups turn a command into a WebKit command name or a GTK signal name, and the widget's
 * type picks between them; a null signal name leaves select-all to its own branch and drops undo
 * and redo.
 */
#include "shell/edit_commands.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/main_thread.h"

namespace veltrane {

namespace {

const char* webkit_command(EditCommand command) {
  switch (command) {
    case EditCommand::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case EditCommand::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
  }
  // Reached only by a value outside the enumerators.
  return nullptr;
}

// GtkEntry and GtkTextView both carry these keybinding signals.
const char* clipboard_signal(EditCommand command) {
  switch (command) {
    case EditCommand::Copy:
      return "copy-clipboard";
    case EditCommand::Cut:
      return "cut-clipboard";
    case EditCommand::Paste:
      return "paste-clipboard";
    default:
      return nullptr;
  }
}

}  // namespace

void execute_edit_command(GtkWidget* widget, EditCommand command) {
  main_thread::assert_current();
  if (!widget) return;
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), webkit_command(command));
    return;
  }
  // GLib logs a warning when a signal is emitted by a name the type lacks, so other widgets leave
  // here.
  if (!GTK_IS_ENTRY(widget) && !GTK_IS_TEXT_VIEW(widget)) return;
  if (const char* signal = clipboard_signal(command)) {
    g_signal_emit_by_name(widget, signal);
  } else if (command == EditCommand::SelectAll) {
    // GtkEntry has no select-all signal; its region runs from 0 to -1, the end of the text. For
    // GtkTextView, TRUE selects and FALSE would unselect.
    if (GTK_IS_ENTRY(widget))
      gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
    else
      g_signal_emit_by_name(widget, "select-all", TRUE);
  }
}

}  // namespace veltrane
