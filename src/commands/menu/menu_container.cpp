/*
 * Keeps a list of child entries and mirrors it into every native menu shell made for the
 * container. adopt_shell fills a new shell and records it; from then on insert and remove_at
 * change the list first and then each recorded shell at the same index. A submenu builds its own
 * nested shell in make_widget, so adopting one shell builds the whole tree below it. Shells drop
 * out of the record through their destroy signal.
 */
#include "commands/menu/menu_container.h"

#include <algorithm>

#include "commands/menu/menu_errors.h"
#include "commands/menu/menu_widgets.h"

namespace veltrane {

namespace {

GtkWidget* nth_child(GtkMenuShell* shell, std::size_t position) {
  // GTK hands out a new list that the caller must free, which GListPtr does; the widgets in it
  // stay owned by the shell. Past the end the result is null.
  GListPtr children(gtk_container_get_children(GTK_CONTAINER(shell)));
  return static_cast<GtkWidget*>(g_list_nth_data(children.get(), static_cast<guint>(position)));
}

}  // namespace

MenuContainer::~MenuContainer() {
  // The base destructor destroys the widgets after m_shells is gone, so on_shell_destroyed must
  // not be connected any more by then.
  for (const auto& shell : m_shells) g_signal_handlers_disconnect_by_data(shell.shell, this);
}

// Searches the whole tree below by identity, not by id. It ends because insert refuses cycles.
bool MenuContainer::holds(const MenuEntry& entry) const {
  for (const auto& child : m_children) {
    if (child.get() == &entry) return true;
    if (const auto* container = dynamic_cast<const MenuContainer*>(child.get());
        container && container->holds(entry))
      return true;
  }
  return false;
}

Result<void> MenuContainer::insert(std::size_t position, std::shared_ptr<MenuEntry> child) {
  // If A holds B, inserting A into B finds B below A and fails, before anything is changed. The
  // same child twice is allowed and gets a widget for each place, since a widget can have only one
  // parent.
  if (const auto* container = dynamic_cast<const MenuContainer*>(child.get()))
    if (container == this || container->holds(*this)) return menu_error(kCycleMessage);
  position = std::min(position, m_children.size());
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), child);
  // Widgets keep the children's order, so positions in the model are positions in every shell.
  for (const auto& shell : m_shells)
    gtk_menu_shell_insert(shell.shell, child->make_widget(shell.attachment), static_cast<gint>(position));
  return {};
}

Result<void> MenuContainer::remove(const MenuEntry& child) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [&](const auto& candidate) { return candidate.get() == &child; });
  if (it == m_children.end()) return menu_error(kNotAChildMessage);
  // The detached entry is released here, so child may refer to a destroyed object afterwards
  // unless the caller holds it too.
  remove_at(static_cast<std::size_t>(it - m_children.begin()));
  return {};
}

std::shared_ptr<MenuEntry> MenuContainer::remove_at(std::size_t position) {
  if (position >= m_children.size()) return nullptr;
  // This hold keeps the entry alive while its widgets are destroyed, because their destroy
  // handlers still reach into it.
  auto removed = m_children[position];
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
  // Copied: destroying a widget removes its shell from m_shells when it takes a submenu along.
  auto shells = m_shells;
  for (const auto& shell : shells)
    if (GtkWidget* widget = nth_child(shell.shell, position)) gtk_widget_destroy(widget);
  return removed;
}

std::shared_ptr<MenuEntry> MenuContainer::find(const std::string& id) const {
  for (const auto& child : m_children)
    if (child->id() == id) return child;
  return nullptr;
}

std::vector<GtkMenuShell*> MenuContainer::shells() const {
  std::vector<GtkMenuShell*> out;
  for (const auto& shell : m_shells) out.push_back(shell.shell);
  return out;
}

void MenuContainer::adopt_shell(GtkMenuShell* shell, const MenuAttachment& attachment) {
  for (const auto& child : m_children) gtk_menu_shell_append(shell, child->make_widget(attachment));
  // The attachment is kept with the shell so that children inserted later bind to the same
  // accelerator group as the first ones.
  m_shells.push_back(Shell{shell, attachment});
  g_signal_connect(shell, "destroy", G_CALLBACK(on_shell_destroyed), this);
}

void MenuContainer::on_shell_destroyed(GtkWidget* shell, gpointer self) {
  auto& shells = static_cast<MenuContainer*>(self)->m_shells;
  shells.erase(std::remove_if(shells.begin(), shells.end(),
                              [shell](const Shell& entry) { return GTK_WIDGET(entry.shell) == shell; }),
               shells.end());
}

GObjectPtr<GtkMenu> MenuContainer::make_popup_menu() {
  auto* menu = GTK_MENU(gtk_menu_new());
  // A new widget has a floating reference; sinking it gives the one reference the returned pointer
  // owns. The menu is tracked as well, so it is destroyed with this container even while the
  // caller still holds it.
  g_object_ref_sink(menu);
  adopt_shell(GTK_MENU_SHELL(menu), MenuAttachment{});
  track(GTK_WIDGET(menu));
  return GObjectPtr<GtkMenu>(menu);
}

GtkWidget* Menu::make_menu_bar(GtkAccelGroup* group) {
  GtkWidget* bar = gtk_menu_bar_new();
  adopt_shell(GTK_MENU_SHELL(bar), MenuAttachment{group});
  track(bar);
  return bar;
}

GtkWidget* Submenu::make_widget(const MenuAttachment& attachment) {
  GtkWidget* widget = new_entry_widget(EntryStyle::WithImage, m_text, m_icon.get());
  gtk_widget_set_sensitive(widget, m_enabled);
  GtkWidget* menu = gtk_menu_new();
  if (attachment.accel_group) gtk_menu_set_accel_group(GTK_MENU(menu), attachment.accel_group);
  adopt_shell(GTK_MENU_SHELL(menu), attachment);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
  // Tracking the item is enough: destroying it also destroys the menu attached to it, whose own
  // destroy signal then clears the shell record.
  track(widget);
  return widget;
}

void Submenu::set_text(std::string text) {
  // Stored before the widgets are updated, so that widgets made later start with the same text;
  // the enabled state and the icon work likewise.
  m_text = std::move(text);
  for (GtkWidget* widget : widgets()) set_entry_text(widget, m_text);
}

void Submenu::set_enabled(bool enabled) {
  m_enabled = enabled;
  for (GtkWidget* widget : widgets()) gtk_widget_set_sensitive(widget, enabled);
}

void Submenu::set_icon(GObjectPtr<GdkPixbuf> icon) {
  m_icon = std::move(icon);
  for (GtkWidget* widget : widgets()) set_entry_icon(widget, m_icon.get());
}

}  // namespace veltrane
