#include "shell/desktop_theme.h"

#include <gio/gio.h>

#include "shell/gobject_ptr.h"

namespace veltrane {

namespace {

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

}  // namespace

Theme theme_from_color_scheme(std::uint32_t value) {
  return value == 1 ? Theme::Dark : Theme::Light;
}

Theme read_desktop_theme() {
  GError* bus_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error));
  GErrorPtr bus_failure(bus_error);
  if (!bus) return Theme::Light;
  GError* call_error = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kPortalService, kPortalObjectPath, kPortalSettingsInterface, "Read",
      g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kPortalReadTimeoutMs, nullptr, &call_error));
  GErrorPtr call_failure(call_error);
  return reply ? theme_from_read_reply(reply.get()) : Theme::Light;
}

Theme theme_from_read_reply(GVariant* reply) {
  if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) return Theme::Light;
  // The reply is v(v(u)); unwrap every variant level before looking for the number.
  VariantPtr value(g_variant_get_child_value(reply, 0));
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
    value.reset(g_variant_get_variant(value.get()));
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return Theme::Light;
  return theme_from_color_scheme(g_variant_get_uint32(value.get()));
}

}  // namespace veltrane
