#pragma once

#include <optional>
#include <string>

#include "commands/menu/menu_entry.h"
#include "commands/menu/predefined_item.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

// The text an entry of the shell shows when the page gives none.
std::string_view default_text(PredefinedItem item);

// What the about entry shows, with its logo already turned into a picture.
struct AboutContent {
  AboutRecord record;
  GObjectPtr<GdkPixbuf> logo;
};

// An entry whose text and action come from the shell (`Predefined`). Edit entries act on the
// focused widget of the active window, window entries on that window (closing it as the window
// manager would), `Quit` asks every window to close, `About` opens the about dialog, `Separator`
// is a line; the others do nothing of their own on this desktop.
class PredefinedMenuItem final : public MenuEntry {
 public:
  PredefinedMenuItem(PredefinedItem item, std::optional<std::string> text, AboutContent about,
                     std::shared_ptr<MenuChannelTable> channels);

  PredefinedItem item() const { return m_item; }
  const std::string& text() const { return m_text; }
  void set_text(std::string text);

  GtkWidget* make_widget(const MenuAttachment& attachment) override;

 protected:
  void on_activate(GtkWidget* widget) override;

 private:
  void show_about_dialog(GtkWidget* source) const;

  PredefinedItem m_item;
  std::string m_text;
  AboutContent m_about;
};

}  // namespace veltrane
