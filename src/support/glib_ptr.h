#pragma once

#include <memory>

#include <glib.h>

namespace veltrane {

// Frees a GLib value with the function its type is freed with.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* value) const {
    if (value) Free(value);
  }
};

// Owns a GLib value that `Free` releases.
template <typename T, auto Free>
using GlibPtr = std::unique_ptr<T, FreeWith<Free>>;

using GCharPtr = GlibPtr<char, g_free>;
using GErrorPtr = GlibPtr<GError, g_error_free>;
using GBytesPtr = GlibPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GlibPtr<GVariant, g_variant_unref>;
using GUriPtr = GlibPtr<GUri, g_uri_unref>;
using GSourcePtr = GlibPtr<GSource, g_source_unref>;
// A list's cells; the elements stay with their owner.
using GListPtr = GlibPtr<GList, g_list_free>;
using GStrvPtr = GlibPtr<gchar*, g_strfreev>;

}  // namespace veltrane
