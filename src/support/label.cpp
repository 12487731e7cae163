#include "support/label.h"

#include <glib.h>
#include <unicode/uchar.h>

namespace veltrane {

namespace {

// Alphabetic is the Unicode property (letters plus Other_Alphabetic marks such as combining vowel
// signs); numeric is the Number general category: decimal digits, letter numbers and other numbers.
bool is_alphanumeric(gunichar c) {
  auto code_point = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  return (U_GET_GC_MASK(code_point) & U_GC_N_MASK) != 0;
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
