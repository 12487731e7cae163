#pragma once

#include <cstddef>
#include <string_view>

namespace veltrane {

// Steps through a JSON text that the reader has accepted already (or that the check vouched for),
// so it checks nothing: it finds where strings and values end, never whether they are well formed.
class JsonWalk {
 public:
  explicit JsonWalk(std::string_view text) : m_text(text) {}

  std::string_view text() const { return m_text; }
  std::size_t at() const { return m_at; }
  void move_to(std::size_t at) { m_at = at; }
  void step() { ++m_at; }

  // The character at the walk's place, '\0' past the end.
  char here() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

  void skip_space() {
    while (m_at < m_text.size() &&
           (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
      ++m_at;
  }

  // At an opening quote; leaves the walk after the closing one and says whether there was an escape.
  bool skip_string() {
    bool escaped = false;
    ++m_at;
    while (m_at < m_text.size() && m_text[m_at] != '"') {
      if (m_text[m_at] == '\\') {
        escaped = true;
        ++m_at;
      }
      ++m_at;
    }
    ++m_at;
    return escaped;
  }

  // Skips the value that starts at the walk's place (after any space).
  void skip_value() {
    skip_space();
    const char first = here();
    if (first == '"') {
      skip_string();
    } else if (first == '{' || first == '[') {
      std::size_t depth = 0;
      do {
        const char c = here();
        if (c == '"') {
          skip_string();
          continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        ++m_at;
      } while (depth > 0 && m_at < m_text.size());
    } else {
      while (m_at < m_text.size() && std::string_view(",]} \t\n\r").find(m_text[m_at]) == std::string_view::npos)
        ++m_at;
    }
  }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace veltrane
