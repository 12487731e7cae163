/*
 * Builds the GTK widgets of menu entries and changes their text, image and key binding. The label
 * and image of an entry are filed on its widget as object data when it is made, and the setters
 * find them there later. An accelerator becomes a key symbol with modifiers, then the symbol the
 * keyboard produces under Shift, and the installed binding is kept on the widget for removal and
 * lookup. Images pass from raw pixels to a pixbuf fitted to a menu entry or an about dialog.
 */
#include "commands/menu/menu_widgets.h"

#include <algorithm>

#include <fmt/format.h>

#include "commands/menu/menu_errors.h"
#include "commands/menu/menu_mnemonic.h"

namespace veltrane {

namespace {

constexpr int kMenuIconSize = 16;

constexpr const char* kLabelKey = "veltrane-entry-label";
constexpr const char* kImageKey = "veltrane-entry-image";
constexpr const char* kAccelKey = "veltrane-entry-accel";

// The key binding a widget carries, so that it can be taken off again.
struct InstalledAccelerator {
  // A reference of its own, so that the group still exists when the binding is taken off.
  GObjectPtr<GtkAccelGroup> group;
  // The symbol and modifiers actually bound, which can differ from the keys as written; removal
  // needs the same pair.
  GdkAccelerator accelerator;
};

// A key symbol the toolkit has no name for is written as its number, "0x" and hex digits.
guint keyval_of(const std::string& name) {
  // "0x1008ff14" is read as hex after its prefix. A name the toolkit does not know comes back as
  // GDK_KEY_VoidSymbol, which set_entry_accelerator tests for.
  if (name.starts_with("0x")) return static_cast<guint>(std::stoul(name.substr(2), nullptr, 16));
  return gdk_keyval_from_name(name.c_str());
}

// With Shift held, a key whose second level is another symbol (digits, punctuation, Tab) arrives
// as that symbol, and the toolkit counts Shift as used up by it: the binding must name the symbol
// the keyboard produces. Letters stay as they are; the toolkit matches them in either case.
GdkAccelerator as_pressed(GdkAccelerator keys) {
  if (!(keys.mods & GDK_SHIFT_MASK)) return keys;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  if (!keymap || !gdk_keymap_get_entries_for_keyval(keymap, keys.keyval, &entries, &count)) return keys;
  const GlibPtr<GdkKeymapKey, g_free> entries_owner(entries);
  guint shifted = 0;
  for (gint i = 0; i < count && !shifted; ++i) {
    // Level 0 is the key pressed without Shift; a symbol found at a higher level is already a
    // shifted one.
    if (entries[i].level != 0) continue;
    GdkModifierType consumed = GdkModifierType(0);
    guint produced = 0;
    // On a US layout, Shift with "1" produces "exclam" and uses up Shift, so the binding names
    // "exclam". If Shift is not consumed, the symbol stays as written.
    if (gdk_keymap_translate_keyboard_state(keymap, entries[i].keycode, GDK_SHIFT_MASK, entries[i].group,
                                            &produced, nullptr, nullptr, &consumed) &&
        (consumed & GDK_SHIFT_MASK))
      shifted = produced;
  }
  if (!shifted || gdk_keyval_to_lower(shifted) == gdk_keyval_to_lower(keys.keyval)) return keys;
  return GdkAccelerator{shifted, keys.mods};
}

Result<GObjectPtr<GdkPixbuf>> pixbuf_of(const ImageData& image) {
  VELTRANE_TRY(layout, icon_pixel_layout(image));
  // Copies the pixels, so the pixbuf does not depend on `image` staying alive.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                         layout.width, layout.height, layout.stride));
}

// Keeps the aspect: the longer side becomes `longest_side`.
GObjectPtr<GdkPixbuf> scaled(GdkPixbuf* pixbuf, int longest_side) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  // With a longest side of 16, 64x32 gives a scale of 0.25 and 16x8. For 400x4 the short side
  // comes to 0.16 and truncates to 0, hence the floor of 1 below.
  double scale = static_cast<double>(longest_side) / std::max(width, height);
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_scale_simple(pixbuf, std::max(1, static_cast<int>(width * scale)),
                                                       std::max(1, static_cast<int>(height * scale)),
                                                       GDK_INTERP_BILINEAR));
}

// The entry of `shell` or of its submenus that is bound to the key.
GtkWidget* entry_bound_to(GtkWidget* shell, guint keyval, GdkModifierType mods) {
  // Searches depth first and stops at the first match. Modifiers are compared exactly, so the
  // caller must strip lock keys from them beforehand.
  GtkWidget* found = nullptr;
  GListPtr children(gtk_container_get_children(GTK_CONTAINER(shell)));
  for (GList* it = children.get(); it && !found; it = it->next) {
    auto* widget = GTK_WIDGET(it->data);
    if (!GTK_IS_MENU_ITEM(widget)) continue;
    auto* installed = attached<InstalledAccelerator>(widget, kAccelKey);
    if (installed && installed->accelerator.keyval == keyval && installed->accelerator.mods == mods)
      found = widget;
    else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
      found = entry_bound_to(submenu, keyval, mods);
  }
  return found;
}

// A text with "&" marks gives the entry a mnemonic (Alt and the marked key); any other text is
// shown as it stands, underscores included.
void show_text(GtkLabel* label, GtkWidget* entry, const std::string& text) {
  if (auto mnemonic = mnemonic_label(text)) {
    gtk_label_set_text_with_mnemonic(label, mnemonic->c_str());
    // The label cannot be activated itself; the mnemonic has to lead to the entry around it.
    gtk_label_set_mnemonic_widget(label, entry);
  } else {
    gtk_label_set_text(label, text.c_str());
  }
}

}  // namespace

GtkWidget* new_entry_widget(EntryStyle style, const std::string& text, GdkPixbuf* icon) {
  GtkWidget* item = style == EntryStyle::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (style == EntryStyle::WithImage) {
    GtkWidget* image = gtk_image_new();
    // The image widget is made even without an icon, so that set_entry_icon can fill it later;
    // entries of the other styles have none and ignore icons.
    if (icon) gtk_image_set_from_pixbuf(GTK_IMAGE(image), icon);
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(item), kImageKey, image);
  }
  GtkWidget* label = gtk_accel_label_new("");
  show_text(GTK_LABEL(label), item, text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  // A borrowed pointer: the label belongs to the box inside the entry and lives as long as it
  // stays there.
  g_object_set_data(G_OBJECT(item), kLabelKey, label);
  gtk_container_add(GTK_CONTAINER(item), box);
  gtk_widget_show_all(item);
  return item;
}

GtkLabel* entry_label(GtkWidget* widget) {
  return static_cast<GtkLabel*>(g_object_get_data(G_OBJECT(widget), kLabelKey));
}

GtkImage* entry_image(GtkWidget* widget) {
  return static_cast<GtkImage*>(g_object_get_data(G_OBJECT(widget), kImageKey));
}

void set_entry_text(GtkWidget* widget, const std::string& text) {
  if (GtkLabel* label = entry_label(widget)) show_text(label, widget, text);
}

void set_entry_icon(GtkWidget* widget, GdkPixbuf* icon) {
  GtkImage* image = entry_image(widget);
  if (!image) return;
  if (icon)
    gtk_image_set_from_pixbuf(image, icon);
  else
    gtk_image_clear(image);
}

GdkAccelerator to_gdk(const Accelerator& accelerator) {
  int mods = 0;
  if (accelerator.mods.has(Modifier::Shift)) mods |= GDK_SHIFT_MASK;
  if (accelerator.mods.has(Modifier::Control)) mods |= GDK_CONTROL_MASK;
  if (accelerator.mods.has(Modifier::Alt)) mods |= GDK_MOD1_MASK;
  if (accelerator.mods.has(Modifier::Super)) mods |= GDK_SUPER_MASK;
  return GdkAccelerator{keyval_of(accelerator.key.keyval_name), GdkModifierType(mods)};
}

void set_entry_accelerator(GtkWidget* widget, const std::optional<Accelerator>& accelerator,
                           GtkAccelGroup* group) {
  // The old binding goes first, from the group it was installed in, which need not be `group`. Its
  // record is cleared only afterwards, because the removal reads it.
  if (auto* installed = attached<InstalledAccelerator>(widget, kAccelKey))
    gtk_widget_remove_accelerator(widget, installed->group.get(), installed->accelerator.keyval,
                                  installed->accelerator.mods);
  g_object_set_data(G_OBJECT(widget), kAccelKey, nullptr);
  GtkLabel* label = entry_label(widget);
  if (!accelerator) {
    if (label) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), 0, GdkModifierType(0));
    return;
  }
  GdkAccelerator keys = to_gdk(*accelerator);
  // The label names the keys as written; the binding is what pressing them produces.
  if (label) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keys.keyval, keys.mods);
  // Without a group, or with a key the toolkit cannot name, the label is set but nothing is bound.
  if (!group || keys.keyval == GDK_KEY_VoidSymbol) return;
  GdkAccelerator binding = as_pressed(keys);
  gtk_widget_add_accelerator(widget, "activate", group, binding.keyval, binding.mods, GTK_ACCEL_VISIBLE);
  attach(widget, kAccelKey, std::make_unique<InstalledAccelerator>(retain(group), binding));
}

bool activate_reserved_accelerator(GtkWidget* bar, const GdkEventKey& event) {
  // Drops Caps Lock, Num Lock and pointer buttons, which would defeat the exact comparison in
  // entry_bound_to.
  auto mods = GdkModifierType(event.state & gtk_accelerator_get_default_mod_mask());
  // Keys the toolkit accepts as accelerators are left to its own accelerator groups; the search
  // below serves the rest.
  if (gtk_accelerator_valid(event.keyval, mods)) return false;
  GtkWidget* entry = entry_bound_to(bar, event.keyval, mods);
  if (!entry || !gtk_widget_is_sensitive(entry)) return false;
  gtk_widget_activate(entry);
  return true;
}

Result<GObjectPtr<GdkPixbuf>> pixbuf_from_image(const ImageData& image) {
  VELTRANE_TRY(pixbuf, pixbuf_of(image));
  // Any other size is scaled, smaller images up as well as larger ones down.
  if (image.width == kMenuIconSize && image.height == kMenuIconSize) return pixbuf;
  return scaled(pixbuf.get(), kMenuIconSize);
}

Result<GObjectPtr<GdkPixbuf>> logo_from_image(const ImageData& image) {
  VELTRANE_TRY(pixbuf, pixbuf_of(image));
  // The size the about dialog gives a logo it shows by icon name.
  int logo_size = 0;
  gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &logo_size, nullptr);
  // A logo is shrunk but not enlarged: for a size of 48, 96x48 becomes 48x24 and 32x32 stays. If
  // the lookup fails, the size remains 0 and the image is kept whole.
  if (logo_size <= 0 || std::max(image.width, image.height) <= static_cast<std::uint32_t>(logo_size))
    return pixbuf;
  return scaled(pixbuf.get(), logo_size);
}

Result<GObjectPtr<GdkPixbuf>> resolve_menu_icon(const MenuIconValue& icon, const ResourceStore& store) {
  const auto* argument = std::get_if<ImageArgument>(&icon.value);
  // A value that holds no image is a success with a null pixbuf, which set_entry_icon takes as a
  // request to clear the image.
  if (!argument) return GObjectPtr<GdkPixbuf>();
  VELTRANE_TRY(image, resolve_image(*argument, store));
  return pixbuf_from_image(image);
}

Result<std::optional<Accelerator>> parse_menu_accelerator(const std::optional<std::string>& text) {
  // No text means no accelerator and is not an error; a text that does not parse fails with the
  // parser's message as a menu error.
  if (!text) return std::optional<Accelerator>();
  auto accelerator = parse_accelerator(*text);
  if (!accelerator) return menu_error(accelerator.error().message);
  return std::optional<Accelerator>(std::move(accelerator).value());
}

}  // namespace veltrane
