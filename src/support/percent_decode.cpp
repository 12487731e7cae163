#include "support/percent_decode.h"

#include <glib.h>

#include "support/glib_ptr.h"

namespace veltrane {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  // NUL is valid UTF-8, but GLib counts it as invalid in a text of given length: each stretch
  // between NULs is checked on its own and the NULs are kept.
  std::string out;
  out.reserve(bytes.size());
  for (;;) {
    auto nul = bytes.find('\0');
    auto part = bytes.substr(0, nul);
    if (g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr)) {
      out += part;
    } else {
      GCharPtr valid(g_utf8_make_valid(part.data(), static_cast<gssize>(part.size())));
      out += valid.get();
    }
    if (nul == std::string_view::npos) return out;
    out += '\0';
    bytes.remove_prefix(nul + 1);
  }
}

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

}  // namespace veltrane
