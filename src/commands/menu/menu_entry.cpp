/*
 * Ties a menu entry to its native widgets and to the page channel that hears it. Subclasses
 * register each widget with track, and a widget's activation ends in on_activate, which sends the
 * menu id to the page. Widgets destroyed by GTK leave the list through their signal; the rest are
 * destroyed with the entry.
 */
#include "commands/menu/menu_entry.h"

#include <algorithm>
#include <atomic>

#include "commands/image/image.h"

namespace veltrane {

MenuEntry::MenuEntry(MenuKind kind, std::string id, std::shared_ptr<MenuChannelTable> channels)
    : m_kind(kind), m_id(std::move(id)), m_channels(std::move(channels)) {}

MenuEntry::~MenuEntry() {
  // Widgets first: no activation may reach a channel of an entry that is going away.
  for (GtkWidget* widget : std::exchange(m_widgets, {})) {
    g_signal_handlers_disconnect_by_data(widget, this);
    gtk_widget_destroy(widget);
  }
  if (m_handler) m_channels->remove(m_id, m_handler.get());
}

void MenuEntry::set_handler(std::shared_ptr<PageChannel> channel) {
  m_handler = std::move(channel);
  m_channels->store(m_id, m_handler);
}

void MenuEntry::track(GtkWidget* widget) {
  m_widgets.push_back(widget);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_widget_destroyed), this);
}

void MenuEntry::listen_for_activation(GtkWidget* widget) {
  g_signal_connect(widget, "activate", G_CALLBACK(on_widget_activated), this);
}

void MenuEntry::on_activate(GtkWidget*) {
  notify_page();
}

void MenuEntry::notify_page() const {
  // Looked up by id instead of using m_handler, so entries sharing an id all reach the channel
  // registered last. The message is the id as a JSON string, quotes included.
  if (auto channel = m_channels->find(m_id)) channel->send(JsonText{Json(m_id).dump()});
}

void MenuEntry::on_widget_destroyed(GtkWidget* widget, gpointer self) {
  auto& widgets = static_cast<MenuEntry*>(self)->m_widgets;
  widgets.erase(std::remove(widgets.begin(), widgets.end(), widget), widgets.end());
}

void MenuEntry::on_widget_activated(GtkMenuItem* widget, gpointer self) {
  static_cast<MenuEntry*>(self)->on_activate(GTK_WIDGET(widget));
}

std::string next_menu_id() {
  static std::atomic<std::uint64_t> counter{0};
  // Counts up before use, so the first id is shell-menu-1; the atomic counter keeps ids distinct
  // across threads.
  return "shell-menu-" + std::to_string(++counter);
}

Result<std::shared_ptr<MenuEntry>> find_menu_entry(const ResourceStore& store, ResourceId rid,
                                                   MenuKind kind) {
  auto entry = store.get_as<MenuEntry>(rid);
  // A missing entry and one of another kind give the same error.
  if (!entry || entry->kind() != kind) return invalid_resource_id(rid);
  return entry;
}

}  // namespace veltrane
