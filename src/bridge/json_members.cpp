#include "bridge/json_members.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "bridge/json_tree_builder.h"

namespace veltrane {

namespace {

// Walks a text that has been checked already, so it checks nothing.
class Walker {
 public:
  explicit Walker(std::string_view text) : m_text(text) {}

  char peek() {
    skip_space();
    return m_at < m_text.size() ? m_text[m_at] : '\0';
  }
  void step() { ++m_at; }

  // At a member's opening quote: its name, unescaped, and m_at after the closing quote.
  std::string name() {
    std::size_t start = m_at;
    bool escaped = skip_string();
    std::string_view quoted = m_text.substr(start, m_at - start);
    if (!escaped) return std::string(quoted.substr(1, quoted.size() - 2));
    return Json::parse(quoted).get<std::string>();
  }

  // The text of the value at m_at, which m_at then leaves behind.
  std::string_view value() {
    skip_space();
    std::size_t start = m_at;
    char first = m_text[m_at];
    if (first == '"') {
      skip_string();
    } else if (first == '{' || first == '[') {
      std::size_t depth = 0;
      do {
        char c = m_text[m_at];
        if (c == '"') {
          skip_string();
          continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        ++m_at;
      } while (depth > 0);
    } else {
      while (m_at < m_text.size() && std::string_view(",]} \t\n\r").find(m_text[m_at]) == std::string_view::npos)
        ++m_at;
    }
    return m_text.substr(start, m_at - start);
  }

 private:
  void skip_space() {
    while (m_at < m_text.size() &&
           (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
      ++m_at;
  }

  // At an opening quote; leaves m_at after the closing one and says whether there was an escape.
  bool skip_string() {
    bool escaped = false;
    ++m_at;
    while (m_text[m_at] != '"') {
      if (m_text[m_at] == '\\') {
        escaped = true;
        ++m_at;
      }
      ++m_at;
    }
    ++m_at;
    return escaped;
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

struct Found {
  std::string name;
  std::string_view value;  // the last one given
};

}  // namespace

Json json_members(std::string_view text, std::span<const std::string_view> names) {
  Json members = Json::object();
  if (names.empty()) return members;
  Walker walker(text);
  if (walker.peek() != '{') return members;
  walker.step();
  std::vector<Found> found;  // in the order of their first place
  while (walker.peek() == '"') {
    std::string name = walker.name();
    walker.peek();  // the ':'
    walker.step();
    std::string_view value = walker.value();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      auto known = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.name == name; });
      if (known != found.end())
        known->value = value;
      else
        found.push_back({std::move(name), value});
    }
    if (walker.peek() == ',') walker.step();
  }
  for (auto& [name, value] : found) {
    // The whole text is within the nesting limit, and this value sits one level inside it.
    JsonTreeBuilder builder(kMaxJsonDepth - 1);
    Json::sax_parse(value, &builder);
    members[std::move(name)] = builder.take();
  }
  return members;
}

}  // namespace veltrane
