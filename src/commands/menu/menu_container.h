#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/menu/menu_entry.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

// A `Menu` or `Submenu`: holds its children, and shows them in every native menu shell made
// for it (menu bars, context menus, the submenus of its entry widgets).
class MenuContainer : public MenuEntry {
 public:
  using MenuEntry::MenuEntry;
  ~MenuContainer() override;

  const std::vector<std::shared_ptr<MenuEntry>>& children() const { return m_children; }

  // Adds `child` at `position` (clamped to the end) in every shell. Fails with the cycle text
  // when the child is this container or holds it.
  Result<void> insert(std::size_t position, std::shared_ptr<MenuEntry> child);
  Result<void> append(std::shared_ptr<MenuEntry> child) {
    return insert(m_children.size(), std::move(child));
  }
  // Detaches the first occurrence of `child`; fails when it is not a direct child.
  Result<void> remove(const MenuEntry& child);
  // Detaches and answers the child at `position`, or nullptr past the end.
  std::shared_ptr<MenuEntry> remove_at(std::size_t position);
  // The first direct child with menu id `id`, or nullptr.
  std::shared_ptr<MenuEntry> find(const std::string& id) const;

  // A context menu of the children. The caller owns the returned reference.
  GObjectPtr<GtkMenu> make_popup_menu();

  // The native shells showing this container, for tests.
  std::vector<GtkMenuShell*> shells() const;

 protected:
  // Fills `shell` with widgets of the children and keeps it up to date until it is destroyed.
  void adopt_shell(GtkMenuShell* shell, const MenuAttachment& attachment);

 private:
  struct Shell {
    GtkMenuShell* shell;
    MenuAttachment attachment;
  };
  bool holds(const MenuEntry& entry) const;
  static void on_shell_destroyed(GtkWidget* shell, gpointer self);

  std::vector<std::shared_ptr<MenuEntry>> m_children;
  std::vector<Shell> m_shells;
};

// A top-level container: a window's menu bar or a context menu.
class Menu final : public MenuContainer {
 public:
  Menu(std::string id, std::shared_ptr<MenuChannelTable> channels)
      : MenuContainer(MenuKind::Menu, std::move(id), std::move(channels)) {}

  // A menu bar whose accelerators go into `group` (the window's).
  GtkWidget* make_menu_bar(GtkAccelGroup* group);
  // A menu is never an item of another container.
  GtkWidget* make_widget(const MenuAttachment&) override { return nullptr; }
};

// A container shown as an entry of another container, opening its children.
class Submenu final : public MenuContainer {
 public:
  Submenu(std::string id, std::string text, bool enabled, GObjectPtr<GdkPixbuf> icon,
          std::shared_ptr<MenuChannelTable> channels)
      : MenuContainer(MenuKind::Submenu, std::move(id), std::move(channels)),
        m_text(std::move(text)),
        m_enabled(enabled),
        m_icon(std::move(icon)) {}

  const std::string& text() const { return m_text; }
  void set_text(std::string text);
  bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled);
  void set_icon(GObjectPtr<GdkPixbuf> icon);

  GtkWidget* make_widget(const MenuAttachment& attachment) override;

 private:
  std::string m_text;
  bool m_enabled;
  GObjectPtr<GdkPixbuf> m_icon;
};

}  // namespace veltrane
