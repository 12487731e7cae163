#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "bridge/page_channel.h"
#include "commands/menu/menu_channel_table.h"
#include "commands/menu/menu_kind.h"
#include "support/resource_store.h"
#include "support/result.h"

namespace veltrane {

// Where one native widget of an entry hangs: under a window's menu bar, whose accelerators go
// into that window's group, or in a context menu, which has none.
struct MenuAttachment {
  GtkAccelGroup* accel_group = nullptr;
};

// One menu or item of the page's menus. The model lives as long as something holds it (a
// resource table entry, a parent, a window's or the application's menu bar); it owns one native
// widget per place where it is shown, since a GTK widget has one parent. Main thread only, except
// kind() and id().
class MenuEntry : public Resource, public std::enable_shared_from_this<MenuEntry> {
 public:
  MenuEntry(MenuKind kind, std::string id, std::shared_ptr<MenuChannelTable> channels);
  ~MenuEntry() override;
  MenuEntry(const MenuEntry&) = delete;
  MenuEntry& operator=(const MenuEntry&) = delete;

  MenuKind kind() const { return m_kind; }
  const std::string& id() const { return m_id; }

  // Stores `channel` in the channel table under this entry's id, replacing what was there.
  void set_handler(std::shared_ptr<PageChannel> channel);

  // A new native widget for one place in a container. Menus are never items.
  virtual GtkWidget* make_widget(const MenuAttachment& attachment) = 0;

  // The live widgets, in creation order; for the GTK side and tests.
  const std::vector<GtkWidget*>& widgets() const { return m_widgets; }

 protected:
  // Follows `widget` until GTK destroys it; the entry's destructor destroys those still alive.
  void track(GtkWidget* widget);
  // Connects the widget's "activate" to on_activate().
  void listen_for_activation(GtkWidget* widget);
  virtual void on_activate(GtkWidget* widget);
  // Sends the id into the channel stored under it, if any.
  void notify_page() const;

 private:
  static void on_widget_destroyed(GtkWidget* widget, gpointer self);
  static void on_widget_activated(GtkMenuItem* widget, gpointer self);

  MenuKind m_kind;
  std::string m_id;
  std::shared_ptr<MenuChannelTable> m_channels;
  std::shared_ptr<PageChannel> m_handler;
  std::vector<GtkWidget*> m_widgets;
};

// A fresh menu id for an entry the page did not name.
std::string next_menu_id();

// The entry under `rid` in the calling web view's `store`, of exactly `kind`.
Result<std::shared_ptr<MenuEntry>> find_menu_entry(const ResourceStore& store, ResourceId rid, MenuKind kind);

template <typename T>
Result<std::shared_ptr<T>> find_menu_entry_as(const ResourceStore& store, ResourceId rid, MenuKind kind) {
  VELTRANE_TRY(entry, find_menu_entry(store, rid, kind));
  return std::static_pointer_cast<T>(entry);
}

}  // namespace veltrane
