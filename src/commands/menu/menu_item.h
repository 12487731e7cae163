#pragma once

#include <optional>
#include <string>

#include "commands/menu/accelerator.h"
#include "commands/menu/menu_entry.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

// The fields of every entry the page creates: its text, whether it can be chosen and its
// keyboard shortcut.
struct ItemSettings {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<Accelerator> accelerator;
};

// A plain entry (`MenuItem`); the base of check and icon entries.
class MenuItem : public MenuEntry {
 public:
  MenuItem(ItemSettings settings, std::shared_ptr<MenuChannelTable> channels)
      : MenuItem(MenuKind::MenuItem, std::move(settings), std::move(channels)) {}

  const std::string& text() const { return m_text; }
  void set_text(std::string text);
  bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled);
  void set_accelerator(std::optional<Accelerator> accelerator);

  GtkWidget* make_widget(const MenuAttachment& attachment) override;

 protected:
  MenuItem(MenuKind kind, ItemSettings settings, std::shared_ptr<MenuChannelTable> channels);
  virtual GtkWidget* new_widget() const;

 private:
  std::string m_text;
  bool m_enabled;
  std::optional<Accelerator> m_accelerator;
};

// An entry with a check mark (`Check`). Activation toggles the mark before the page hears of it.
class CheckMenuItem final : public MenuItem {
 public:
  CheckMenuItem(ItemSettings settings, bool checked, std::shared_ptr<MenuChannelTable> channels)
      : MenuItem(MenuKind::Check, std::move(settings), std::move(channels)), m_checked(checked) {}

  bool checked() const { return m_checked; }
  void set_checked(bool checked);

 protected:
  GtkWidget* new_widget() const override;
  void on_activate(GtkWidget* widget) override;

 private:
  // Sets every widget's mark without treating GTK's resulting activations as the user's.
  void show_checked();

  bool m_checked;
  bool m_syncing = false;
};

// An entry with an icon (`Icon`); a null icon shows none.
class IconMenuItem final : public MenuItem {
 public:
  IconMenuItem(ItemSettings settings, GObjectPtr<GdkPixbuf> icon, std::shared_ptr<MenuChannelTable> channels)
      : MenuItem(MenuKind::Icon, std::move(settings), std::move(channels)), m_icon(std::move(icon)) {}

  void set_icon(GObjectPtr<GdkPixbuf> icon);

 protected:
  GtkWidget* new_widget() const override;

 private:
  GObjectPtr<GdkPixbuf> m_icon;
};

}  // namespace veltrane
