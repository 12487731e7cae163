/*
 * Keeps an entry's state in the model and copies it to each of its native widgets. make_widget()
 * starts a widget from the stored values and tracks it, so that later setters reach it through
 * widgets(). Setters store the value first, so they also work while nothing is shown. Check and
 * icon entries override new_widget() to add their own part.
 */
#include "commands/menu/menu_item.h"

#include "commands/menu/menu_widgets.h"

namespace veltrane {

namespace {

// Each widget carries its own group, since one entry can hang under several windows;
// set_accelerator() needs it to rebind each widget in the right one.
constexpr const char* kGroupKey = "veltrane-entry-group";

GtkAccelGroup* group_of(GtkWidget* widget) {
  return static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(widget), kGroupKey));
}

}  // namespace

MenuItem::MenuItem(MenuKind kind, ItemSettings settings, std::shared_ptr<MenuChannelTable> channels)
    : MenuEntry(kind, std::move(settings.id), std::move(channels)),
      m_text(std::move(settings.text)),
      m_enabled(settings.enabled),
      m_accelerator(std::move(settings.accelerator)) {}

GtkWidget* MenuItem::new_widget() const {
  return new_entry_widget(EntryStyle::Plain, m_text, nullptr);
}

GtkWidget* MenuItem::make_widget(const MenuAttachment& attachment) {
  GtkWidget* widget = new_widget();
  gtk_widget_set_sensitive(widget, m_enabled);
  // The group is the window's; it outlives every widget under that window's menu bar.
  g_object_set_data(G_OBJECT(widget), kGroupKey, attachment.accel_group);
  set_entry_accelerator(widget, m_accelerator, attachment.accel_group);
  track(widget);
  listen_for_activation(widget);
  return widget;
}

void MenuItem::set_text(std::string text) {
  m_text = std::move(text);
  for (GtkWidget* widget : widgets()) set_entry_text(widget, m_text);
}

void MenuItem::set_enabled(bool enabled) {
  m_enabled = enabled;
  for (GtkWidget* widget : widgets()) gtk_widget_set_sensitive(widget, enabled);
}

void MenuItem::set_accelerator(std::optional<Accelerator> accelerator) {
  m_accelerator = std::move(accelerator);
  for (GtkWidget* widget : widgets()) set_entry_accelerator(widget, m_accelerator, group_of(widget));
}

GtkWidget* CheckMenuItem::new_widget() const {
  GtkWidget* widget = new_entry_widget(EntryStyle::Check, text(), nullptr);
  // Not yet listened to: setting the first mark is not an activation.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), m_checked);
  return widget;
}

void CheckMenuItem::set_checked(bool checked) {
  m_checked = checked;
  show_checked();
}

void CheckMenuItem::show_checked() {
  // Changing a mark makes GTK emit "activate", which comes back into on_activate(); the flag makes
  // those calls return early. With three widgets, a click on one causes two such calls and still
  // sends the page one message.
  m_syncing = true;
  for (GtkWidget* widget : widgets()) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), m_checked);
  m_syncing = false;
}

void CheckMenuItem::on_activate(GtkWidget* widget) {
  if (m_syncing) return;
  // GTK has toggled this widget already; the others follow it.
  m_checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
  show_checked();
  notify_page();
}

GtkWidget* IconMenuItem::new_widget() const {
  return new_entry_widget(EntryStyle::WithImage, text(), m_icon.get());
}

void IconMenuItem::set_icon(GObjectPtr<GdkPixbuf> icon) {
  m_icon = std::move(icon);
  for (GtkWidget* widget : widgets()) set_entry_icon(widget, m_icon.get());
}

}  // namespace veltrane
