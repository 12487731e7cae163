#include "bridge/json_position.h"

#include <fmt/format.h>

#include "support/json.h"

namespace veltrane {

namespace {

// Walks a text that the reader has already accepted, so it checks nothing.
class Walker {
 public:
  explicit Walker(std::string_view text) : m_text(text) {}

  std::size_t end_of(std::span<const std::string> path) {
    skip_space();
    while (!path.empty() && peek() == '{') {
      std::size_t start = m_at;
      auto member = find_member(path.front());
      if (member == std::string_view::npos) {
        m_at = start;
        break;
      }
      m_at = member;
      path = path.subspan(1);
    }
    return skip_value();
  }

 private:
  char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

  void skip_space() {
    while (m_at < m_text.size() &&
           (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
      ++m_at;
  }

  // At an opening quote; leaves m_at after the closing one.
  void skip_string() {
    ++m_at;
    while (m_at < m_text.size() && m_text[m_at] != '"') m_at += m_text[m_at] == '\\' ? 2 : 1;
    ++m_at;
  }

  // Skips the value at m_at and answers the index of its last character.
  std::size_t skip_value() {
    skip_space();
    char first = peek();
    if (first == '"') {
      skip_string();
    } else if (first == '{' || first == '[') {
      std::size_t depth = 0;
      do {
        char c = peek();
        if (c == '"') {
          skip_string();
          continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        ++m_at;
      } while (depth > 0 && m_at < m_text.size());
    } else {
      while (m_at < m_text.size() &&
             std::string_view(",]} \t\n\r").find(m_text[m_at]) == std::string_view::npos)
        ++m_at;
    }
    return m_at - 1;
  }

  // At an object; answers where the value of the last member called `name` starts, or npos.
  std::size_t find_member(std::string_view name) {
    std::size_t found = std::string_view::npos;
    ++m_at;
    for (;;) {
      skip_space();
      if (peek() != '"') break;
      std::size_t key_start = m_at;
      skip_string();
      auto key = Json::parse(m_text.substr(key_start, m_at - key_start)).get<std::string>();
      skip_space();
      ++m_at;  // ':'
      skip_space();
      if (key == name) found = m_at;
      skip_value();
      skip_space();
      if (peek() == ',') ++m_at;
    }
    return found;
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

TextPosition json_value_end(std::string_view text, std::span<const std::string> path) {
  std::size_t end = Walker(text).end_of(path);
  TextPosition position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = end - line_start + 1;
  return position;
}

std::string position_suffix(TextPosition position) {
  return fmt::format(" at line {}, column {}", position.line, position.column);
}

}  // namespace veltrane
