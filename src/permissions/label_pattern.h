#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace veltrane {

// A glob over window or web-view labels (`*` any run, `?` one character, bracket expressions),
// matched against the whole label, case-sensitively, with fnmatch(3). Compiled once: the text is
// checked here because fnmatch quietly reads malformed patterns as literals, and a pattern without
// wildcards is compared as plain text.
class LabelPattern {
 public:
  static Result<LabelPattern> compile(std::string_view text);

  // Safe from any thread; does not allocate for labels of ordinary length.
  bool matches(std::string_view label) const;

  const std::string& text() const { return m_text; }
  bool operator==(const LabelPattern& other) const { return m_text == other.m_text; }

 private:
  enum class Kind { literal, glob };
  LabelPattern(std::string text, Kind kind) : m_text(std::move(text)), m_kind(kind) {}
  std::string m_text;
  Kind m_kind;
};

}  // namespace veltrane
