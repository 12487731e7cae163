// Writes the program's icon design as a PNG file of a given size, for the packaged icon theme.
//   veltrane_icon_png SIZE OUTPUT.png
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "settings/default_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  unsigned long size = std::strtoul(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || size == 0 || size > 1024) {
    std::fprintf(stderr, "%s: size must be a number from 1 to 1024, not '%s'\n", argv[0], argv[1]);
    return 2;
  }
  auto side = static_cast<std::uint32_t>(size);
  veltrane::Bytes pixels = veltrane::render_default_icon(side);
  // The pixbuf borrows the rendered bytes; they outlive it.
  std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
      gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(side),
                               static_cast<int>(side), static_cast<int>(side * 4), nullptr, nullptr),
      g_object_unref);
  GError* raw_error = nullptr;
  if (!gdk_pixbuf_save(pixbuf.get(), argv[2], "png", &raw_error, nullptr)) {
    std::unique_ptr<GError, decltype(&g_error_free)> error(raw_error, g_error_free);
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], error->message);
    return 1;
  }
  return 0;
}
