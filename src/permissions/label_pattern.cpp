/*
 * Checks window and web-view label patterns once, when they are compiled, and matches labels
 * against them later. compile() rejects malformed text with a reason and marks the rest as literal
 * or glob; matches() compares literals directly and gives globs to fnmatch. Malformed patterns
 * thus fail at set-up instead of silently matching nothing.
 */
#include "permissions/label_pattern.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

namespace veltrane {

namespace {

constexpr std::string_view kClasses[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                         "lower", "print", "punct", "space", "upper", "xdigit"};

Error malformed(std::string_view text, std::string_view why) {
  return fail(fmt::format("invalid label pattern \"{}\": {}", text, why));
}

// Returns the index just past the bracket expression that opens at `open`, or npos if unclosed.
std::size_t bracket_end(std::string_view text, std::size_t open, bool& unknown_class) {
  // In "[]a]" the first ] is skipped as a member, the scan passes a, and the result is 4, just
  // past the closing bracket.
  std::size_t i = open + 1;
  if (i < text.size() && (text[i] == '!' || text[i] == '^')) ++i;
  if (i < text.size() && text[i] == ']') ++i;  // a leading ] is a member, not the end
  while (i < text.size()) {
    if (text[i] == ']') return i + 1;
    if (text.substr(i, 2) == "[:") {
      std::size_t close = text.find(":]", i + 2);
      if (close == std::string_view::npos) return std::string_view::npos;
      std::string_view name = text.substr(i + 2, close - i - 2);
      // The scan goes on after an unknown class, so an unclosed bracket is still found and is the
      // error reported.
      if (std::find(std::begin(kClasses), std::end(kClasses), name) == std::end(kClasses))
        unknown_class = true;
      i = close + 2;
      continue;
    }
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

Result<LabelPattern> LabelPattern::compile(std::string_view text) {
  if (text.empty()) return malformed(text, "empty pattern");
  if (text.find('\0') != std::string_view::npos) return malformed(text, "contains a NUL byte");
  Kind kind = Kind::literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\\':
        if (i + 1 == text.size()) return malformed(text, "ends with an escape");
        // The backslash stays in the stored text, so only fnmatch can read it: "a\*" has to match
        // the label "a*". Skipping the next character keeps an escaped [ from opening a bracket.
        kind = Kind::glob;
        ++i;
        break;
      case '[': {
        bool unknown_class = false;
        std::size_t end = bracket_end(text, i, unknown_class);
        if (end == std::string_view::npos) return malformed(text, "unterminated bracket expression");
        if (unknown_class) return malformed(text, "unknown character class");
        kind = Kind::glob;
        // Stops on the closing bracket, since the loop's own increment steps past it.
        i = end - 1;
        break;
      }
      case '*':
      case '?':
        kind = Kind::glob;
        break;
      default:
        break;
    }
  }
  return LabelPattern(std::string(text), kind);
}

bool LabelPattern::matches(std::string_view label) const {
  if (m_kind == Kind::literal) return label == m_text;
  // fnmatch would stop at the NUL and judge only the part before it.
  if (label.find('\0') != std::string_view::npos) return false;
  // fnmatch needs a terminated string; labels are short, so a stack copy avoids the heap.
  std::array<char, 256> buffer;
  // A label of 255 bytes still fits with its terminator; longer ones take the heap copy below.
  if (label.size() < buffer.size()) {
    std::memcpy(buffer.data(), label.data(), label.size());
    buffer[label.size()] = '\0';
    return fnmatch(m_text.c_str(), buffer.data(), 0) == 0;
  }
  return fnmatch(m_text.c_str(), std::string(label).c_str(), 0) == 0;
}

}  // namespace veltrane
