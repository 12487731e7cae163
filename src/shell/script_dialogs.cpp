/*
 * Tells the top document's dialogs from those of frames by a mark at the start of the message.
 * script_dialogs_script hands the mark to the page's script; on_script_dialog looks for it, strips
 * it and calls show, which opens a GTK dialog and returns without waiting. From then on an
 * OpenDialog carries the request: on_response writes the answer into it, and on_gone closes it,
 * which lets the page go on.
 */
#include "shell/script_dialogs.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "shell_scripts_js.h"
#include "support/json.h"
#include "support/random.h"
#include "support/url.h"

namespace veltrane {

namespace {

// Drawn once per process: only the top document's script holds it, never a frame's.
const std::string& dialog_mark() {
  // Sixteen random bytes become 32 hex digits between two invisible separators. Without random
  // bytes the process ends, since a predictable mark could not tell a frame's dialog apart.
  static const std::string mark = [] {
    std::array<std::uint8_t, 16> bytes{};
    if (!fill_random(bytes)) std::abort();
    std::string text = "\u2063";
    for (auto byte : bytes) text += fmt::format("{:02x}", byte);
    return text + "\u2063";
  }();
  return mark;
}

// "scheme://host[:port]" of the document the view shows.
std::string shown_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  auto url = Url::parse(uri ? uri : "");
  // An address that does not parse becomes the title whole, and a missing one gives an empty
  // title.
  if (!url) return uri ? uri : "";
  std::string origin = url->scheme() + "://" + url->host();
  if (url->port()) origin += ":" + std::to_string(*url->port());
  return origin;
}

struct OpenDialog {
  WebKitScriptDialog* request;
  GtkWidget* entry;  // the prompt's answer, or null
};

// Any response but OK, closing the dialog's window included, counts as a refusal; a refused prompt
// gets no text, which the page sees as null. The answer must be set before the dialog is
// destroyed, because that leads to on_gone, which closes the request.
void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(open->request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open->request, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (accepted) webkit_script_dialog_prompt_set_text(open->request, gtk_entry_get_text(GTK_ENTRY(open->entry)));
      break;
    default:
      break;
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The page waits until the dialog is gone, however it goes (answered, or with its window).
void on_gone(gpointer data, GClosure*) {
  auto* open = static_cast<OpenDialog*>(data);
  webkit_script_dialog_close(open->request);
  webkit_script_dialog_unref(open->request);
  delete open;
}

void show(WebKitWebView* view, WebKitScriptDialog* request, std::string_view message) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  std::string text(message);
  // The page's text is passed as an argument to "%s", so a percent sign in it is shown and not
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      asks ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", text.c_str());
  std::string origin = shown_origin(view);
  gtk_window_set_title(GTK_WINDOW(dialog), origin.c_str());
  if (asks) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* entry = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(request);
    gtk_entry_set_text(GTK_ENTRY(entry), initial ? initial : "");
    // Enter in the entry triggers the default response, OK.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry, FALSE, FALSE, 0);
  }
  // The extra reference keeps the request open after the signal handler returns; on_gone gives it
  // back.
  auto* open = new OpenDialog{webkit_script_dialog_ref(request), entry};
  // on_gone is tied to the connection and not to a response, so it also runs when the dialog is
  // destroyed along with its parent.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), open, on_gone, GConnectFlags{});
  gtk_widget_show_all(dialog);
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer) {
  // FALSE leaves the request to the engine's own handling, while TRUE below says it was dealt with
  // here.
  if (webkit_script_dialog_get_dialog_type(request) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  const char* message = webkit_script_dialog_get_message(request);
  std::string_view text = message ? message : "";
  // Unmarked: a frame's dialog. Answered as if the user dismissed it, without showing anything.
  if (!text.starts_with(dialog_mark())) return TRUE;
  // The size counts bytes, not characters: in UTF-8 each separator takes three, so 3 + 32 + 3
  // makes 38.
  text.remove_prefix(dialog_mark().size());
  show(view, request, text);
  return TRUE;
}

}  // namespace

const std::string& script_dialogs_script() {
  // The embedded script must evaluate to a function, as it is called here with the mark. Dumping
  // the mark as JSON turns it into a quoted string literal.
  static const std::string script = std::string(js::script_dialogs_js) + "(" + Json(dialog_mark()).dump() + ");";
  return script;
}

void handle_script_dialogs(WebKitWebView* view) {
  if (webkit_web_view_is_controlled_by_automation(view)) return;
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace veltrane
