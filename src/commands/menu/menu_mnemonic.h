#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// A menu text as the toolkit's mnemonic label reads it: "&" before a character marks that
// character as the entry's mnemonic (the first mark counts; later ones are dropped), "&&" is a
// literal ampersand, and an underscore stays literal. A text without "&" has nothing to mark and
// is shown exactly as it stands, so it gives no label.
std::optional<std::string> mnemonic_label(std::string_view text);

}  // namespace veltrane
