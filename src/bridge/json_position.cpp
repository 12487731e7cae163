#include "bridge/json_position.h"

#include <fmt/format.h>

#include "bridge/json_walk.h"
#include "support/json.h"

namespace veltrane {

namespace {

// Finds the end of the value that a member path reaches.
class PathEnd {
 public:
  explicit PathEnd(std::string_view text) : m_walk(text) {}

  // The index of the last character of the value.
  std::size_t end_of(std::span<const std::string> path) {
    m_walk.skip_space();
    while (!path.empty() && m_walk.here() == '{') {
      std::size_t start = m_walk.at();
      auto member = find_member(path.front());
      if (member == std::string_view::npos) {
        m_walk.move_to(start);
        break;
      }
      m_walk.move_to(member);
      path = path.subspan(1);
    }
    m_walk.skip_value();
    return m_walk.at() - 1;
  }

 private:
  // At an object; answers where the value of the last member called `name` starts, or npos.
  std::size_t find_member(std::string_view name) {
    std::size_t found = std::string_view::npos;
    m_walk.step();
    for (;;) {
      m_walk.skip_space();
      if (m_walk.here() != '"') break;
      std::size_t key_start = m_walk.at();
      m_walk.skip_string();
      auto key = Json::parse(m_walk.text().substr(key_start, m_walk.at() - key_start)).get<std::string>();
      m_walk.skip_space();
      m_walk.step();  // ':'
      m_walk.skip_space();
      if (key == name) found = m_walk.at();
      m_walk.skip_value();
      m_walk.skip_space();
      if (m_walk.here() == ',') m_walk.step();
    }
    return found;
  }

  JsonWalk m_walk;
};

}  // namespace

TextPosition json_value_end(std::string_view text, std::span<const std::string> path) {
  std::size_t end = PathEnd(text).end_of(path);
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
