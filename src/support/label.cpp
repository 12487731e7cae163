#include "support/label.h"

#include <glib.h>

namespace veltrane {

namespace {

bool is_alphanumeric(gunichar c) {
  if (g_unichar_isalpha(c)) return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_label_text(std::string_view text) {
  const char* p = text.data();
  const char* end = text.data() + text.size();
  if (!g_utf8_validate(p, static_cast<gssize>(text.size()), nullptr)) return false;
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    if (!(is_alphanumeric(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    p = g_utf8_next_char(p);
  }
  return true;
}

}  // namespace veltrane
