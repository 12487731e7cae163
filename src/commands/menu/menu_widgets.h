#pragma once

#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "commands/image/image.h"
#include "commands/menu/accelerator.h"
#include "commands/menu/menu_icon.h"
#include "shell/gobject_ptr.h"
#include "support/resource_store.h"
#include "support/result.h"

namespace veltrane {

// The native side of one entry: a GtkMenuItem (GtkCheckMenuItem for check entries) whose child is
// a box with an optional image and an accelerator label.
enum class EntryStyle { Plain, Check, WithImage };

GtkWidget* new_entry_widget(EntryStyle style, const std::string& text, GdkPixbuf* icon);

void set_entry_text(GtkWidget* widget, const std::string& text);
// The label and image inside an entry widget; the image is null for entries without one.
GtkLabel* entry_label(GtkWidget* widget);
GtkImage* entry_image(GtkWidget* widget);
void set_entry_icon(GtkWidget* widget, GdkPixbuf* icon);

// Shows `accelerator` next to the text and, with a group, makes it a key binding of the window
// that holds the group. Replaces the widget's previous accelerator.
void set_entry_accelerator(GtkWidget* widget, const std::optional<Accelerator>& accelerator,
                           GtkAccelGroup* group);

// Key and modifiers of an accelerator as GDK sees them.
struct GdkAccelerator {
  guint keyval = 0;
  GdkModifierType mods = GdkModifierType(0);
};
GdkAccelerator to_gdk(const Accelerator& accelerator);

// The toolkit's accelerator groups never match some keys (Tab, Caps Lock, Num Lock, Scroll
// Lock); entries of `bar` bound to them are matched here against a key press. True when an
// entry was activated.
bool activate_reserved_accelerator(GtkWidget* bar, const GdkEventKey& event);

// The picture of an icon value: nullptr for the other desktops' icon names, which show nothing
// here. Images must hold width x height RGBA pixels; they are scaled to menu size.
Result<GObjectPtr<GdkPixbuf>> resolve_menu_icon(const MenuIconValue& icon, const ResourceStore& store);
Result<GObjectPtr<GdkPixbuf>> pixbuf_from_image(const ImageData& image);
// The about dialog's logo: the image at its own size, scaled down only when it is larger than
// the dialog's logo size.
Result<GObjectPtr<GdkPixbuf>> logo_from_image(const ImageData& image);

// Parses page accelerator text; errors carry the "menu error: " prefix.
Result<std::optional<Accelerator>> parse_menu_accelerator(const std::optional<std::string>& text);

}  // namespace veltrane
