#include "shell/desktop_theme.h"

#include <gio/gio.h>

#include "support/glib_ptr.h"

namespace veltrane {

Theme theme_from_color_scheme(std::uint32_t value) {
  return value == 1 ? Theme::Dark : Theme::Light;
}

Theme theme_from_read_reply(GVariant* reply) {
  if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) return Theme::Light;
  // The reply is v(v(u)); unwrap every variant level before looking for the number.
  GVariantPtr value(g_variant_get_child_value(reply, 0));
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
    value.reset(g_variant_get_variant(value.get()));
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return Theme::Light;
  return theme_from_color_scheme(g_variant_get_uint32(value.get()));
}

}  // namespace veltrane
