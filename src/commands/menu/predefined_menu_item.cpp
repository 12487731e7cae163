#include "commands/menu/predefined_menu_item.h"

#include <vector>

#include "commands/menu/menu_widgets.h"
#include "shell/edit_commands.h"
#include "shell/window_actions.h"

namespace veltrane {

namespace {

// What an entry does of its own: an edit command, a window action, ending the program, or
// nothing (the commented ones have no meaning on this desktop).
struct PredefinedEntry {
  PredefinedItem item;
  std::string_view text;
  std::optional<EditCommand> edit = std::nullopt;
  std::optional<WindowAction> window = std::nullopt;
  bool quits = false;
};

constexpr PredefinedEntry predefined_entries[] = {
    {PredefinedItem::Separator, ""},
    {PredefinedItem::Copy, "Copy", EditCommand::Copy},
    {PredefinedItem::Cut, "Cut", EditCommand::Cut},
    {PredefinedItem::Paste, "Paste", EditCommand::Paste},
    {PredefinedItem::PasteAndMatchStyle, "Paste and Match Style"},  // no styled paste of its own here
    {PredefinedItem::SelectAll, "Select All", EditCommand::SelectAll},
    {PredefinedItem::Undo, "Undo", EditCommand::Undo},
    {PredefinedItem::Redo, "Redo", EditCommand::Redo},
    {PredefinedItem::Delete, "Delete"},  // no delete command of its own here
    {PredefinedItem::Minimize, "Minimize", std::nullopt, WindowAction::Minimize},
    {PredefinedItem::Maximize, "Maximize", std::nullopt, WindowAction::ToggleMaximize},
    {PredefinedItem::Zoom, "Zoom"},               // a window zoom of another desktop
    {PredefinedItem::ZoomIn, "Zoom In"},          // page zoom stays with the page
    {PredefinedItem::ZoomOut, "Zoom Out"},        // page zoom stays with the page
    {PredefinedItem::ActualSize, "Actual Size"},  // page zoom stays with the page
    {PredefinedItem::Fullscreen, "Toggle Full Screen", std::nullopt, WindowAction::ToggleFullscreen},
    // Minimised, not unmapped: with no tray and no command to show it, a hidden window never came back.
    {PredefinedItem::Hide, "Hide", std::nullopt, WindowAction::Minimize},
    {PredefinedItem::HideOthers, "Hide Others"},  // other applications are not the shell's to hide
    {PredefinedItem::ShowAll, "Show All"},        // other applications are not the shell's to show
    {PredefinedItem::CloseWindow, "Close Window", std::nullopt, WindowAction::Close},
    {PredefinedItem::Quit, "Quit", std::nullopt, std::nullopt, true},
    {PredefinedItem::Services, "Services"},                   // a menu of another desktop
    {PredefinedItem::BringAllToFront, "Bring All to Front"},  // an application-wide raise of another desktop
    {PredefinedItem::EmojiAndSymbols, "Emoji & Symbols"},     // the input method offers its own
    {PredefinedItem::StartDictation, "Start Dictation"},      // no dictation service here
    {PredefinedItem::StartSpeaking, "Start Speaking"},        // no speech service here
    {PredefinedItem::StopSpeaking, "Stop Speaking"},          // no speech service here
    {PredefinedItem::SectionHeader, ""},                      // a heading of another desktop's menus
    {PredefinedItem::About, "About"},
};

const PredefinedEntry& entry_for(PredefinedItem item) {
  for (const auto& entry : predefined_entries)
    if (entry.item == item) return entry;
  return predefined_entries[0];
}

std::string initial_text(PredefinedItem item, std::optional<std::string> text, const AboutRecord& about) {
  if (text) return std::move(*text);
  if (item == PredefinedItem::About && about.name) return "About " + *about.name;
  return std::string(default_text(item));
}

// The window whose focused widget an edit entry acts on: the active one, else the window that
// shows the activated entry.
GtkWindow* target_window(GtkWidget* source) {
  GtkWindow* found = nullptr;
  GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* it = toplevels.get(); it && !found; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_window_is_active(window))
      found = window;
  }
  if (found) return found;
  // Up through the menus that opened the entry to the window holding the bar or the popup.
  GtkWidget* widget = source;
  while (widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(top) && gtk_window_get_window_type(GTK_WINDOW(top)) == GTK_WINDOW_TOPLEVEL)
      return GTK_WINDOW(top);
    GtkWidget* parent = gtk_widget_get_parent(widget);
    widget = GTK_IS_MENU(parent) ? gtk_menu_get_attach_widget(GTK_MENU(parent)) : nullptr;
  }
  return nullptr;
}

void set_text_property(GtkAboutDialog* dialog, void (*setter)(GtkAboutDialog*, const char*),
                       const std::optional<std::string>& value) {
  if (value) setter(dialog, value->c_str());
}

}  // namespace

std::string_view default_text(PredefinedItem item) {
  return entry_for(item).text;
}

PredefinedMenuItem::PredefinedMenuItem(PredefinedItem item, std::optional<std::string> text,
                                       AboutContent about, std::shared_ptr<MenuChannelTable> channels)
    : MenuEntry(MenuKind::Predefined, next_menu_id(), std::move(channels)),
      m_item(item),
      m_text(initial_text(item, std::move(text), about.record)),
      m_about(std::move(about)) {}

void PredefinedMenuItem::set_text(std::string text) {
  m_text = std::move(text);
  if (m_item == PredefinedItem::Separator) return;
  for (GtkWidget* widget : widgets()) set_entry_text(widget, m_text);
}

GtkWidget* PredefinedMenuItem::make_widget(const MenuAttachment&) {
  GtkWidget* widget = m_item == PredefinedItem::Separator
                          ? gtk_separator_menu_item_new()
                          : new_entry_widget(EntryStyle::Plain, m_text, nullptr);
  gtk_widget_show(widget);
  track(widget);
  if (m_item != PredefinedItem::Separator) listen_for_activation(widget);
  return widget;
}

void PredefinedMenuItem::on_activate(GtkWidget* widget) {
  const PredefinedEntry& entry = entry_for(m_item);
  if (entry.edit) {
    if (GtkWindow* window = target_window(widget))
      execute_edit_command(gtk_window_get_focus(window), *entry.edit);
  } else if (entry.window) {
    apply_window_action(target_window(widget), *entry.window);
  } else if (entry.quits) {
    request_quit();
  } else if (m_item == PredefinedItem::About) {
    show_about_dialog(widget);
  }
  notify_page();
}

void PredefinedMenuItem::show_about_dialog(GtkWidget* source) const {
  const AboutRecord& record = m_about.record;
  auto* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  set_text_property(dialog, gtk_about_dialog_set_program_name, record.name);
  set_text_property(dialog, gtk_about_dialog_set_version, record.version);
  set_text_property(dialog, gtk_about_dialog_set_comments, record.comments);
  set_text_property(dialog, gtk_about_dialog_set_copyright, record.copyright);
  set_text_property(dialog, gtk_about_dialog_set_license, record.license);
  set_text_property(dialog, gtk_about_dialog_set_website, record.website);
  set_text_property(dialog, gtk_about_dialog_set_website_label, record.website_label);
  if (record.authors) {
    std::vector<const char*> authors;
    for (const auto& author : *record.authors) authors.push_back(author.c_str());
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (m_about.logo) gtk_about_dialog_set_logo(dialog, m_about.logo.get());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (GtkWindow* parent = target_window(source)) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // Shown without a nested loop; any answer, the close button included, ends it.
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* self, int, gpointer) { gtk_widget_destroy(GTK_WIDGET(self)); }),
                   nullptr);
  gtk_widget_show(GTK_WIDGET(dialog));
}

}  // namespace veltrane
