#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::testing {

// The text that a single-quoted script literal stands for, read as a script engine would; nullopt
// when the literal is not one the page could read back: an escape other than the four that value
// scripts write, a bare quote or a raw line break. Shared by the unit tests and the fuzz targets.
inline std::optional<std::string> unescape_single_quoted(std::string_view literal) {
  std::string text;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i == literal.size()) return std::nullopt;
    switch (literal[i]) {
      case '\\': text += '\\'; break;
      case '\'': text += '\''; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      default: return std::nullopt;
    }
  }
  return text;
}

}  // namespace veltrane::testing
