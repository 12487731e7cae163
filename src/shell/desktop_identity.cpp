#include "shell/desktop_identity.h"

#include "support/rgba_layout.h"

namespace veltrane {

GObjectPtr<GdkPixbuf> window_icon_pixbuf(const ApplicationContext& context) {
  if (!context.default_window_icon) return {};
  const auto& icon = *context.default_window_icon;
  auto layout = rgba_layout(icon.width, icon.height);
  if (!layout || icon.rgba.size() != layout->bytes) return {};
  GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                         layout->width, layout->height, layout->stride));
}

void present_desktop_identity(const ApplicationContext& context) {
  // Without a name of its own the toolkit offers the program's file name ("veltrane").
  if (!context.settings.product_name.empty()) g_set_application_name(context.settings.product_name.c_str());
  // Without a default icon, the about dialog shows the theme's missing-image placeholder.
  if (auto pixbuf = window_icon_pixbuf(context)) gtk_window_set_default_icon(pixbuf.get());
}

}  // namespace veltrane
