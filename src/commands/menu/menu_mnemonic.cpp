/*
 * Rewrites ampersands and underscores in one pass over the text.
 */
#include "commands/menu/menu_mnemonic.h"

namespace veltrane {

std::optional<std::string> mnemonic_label(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::nullopt;
  std::string label;
  label.reserve(text.size() + 1);
  bool marked = false;
  // For example, "Save && E&xit_&now" becomes "Save & E_xit__now"; an "&" at the very end stays
  // literal.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      label += "__";
    } else if (c != '&' || i + 1 == text.size()) {
      label += c;
    } else if (text[i + 1] == '&') {
      label += '&';
      ++i;
    } else if (!marked) {
      label += '_';
      marked = true;
    }
  }
  return label;
}

}  // namespace veltrane
