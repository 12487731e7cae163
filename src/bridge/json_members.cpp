#include "bridge/json_members.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "bridge/json_tree_builder.h"
#include "bridge/json_walk.h"

namespace veltrane {

namespace {

// The members of an object in a text that has been checked already.
class Members {
 public:
  explicit Members(std::string_view text) : m_walk(text) {}

  char peek() {
    m_walk.skip_space();
    return m_walk.here();
  }
  void step() { m_walk.step(); }

  // At a member's opening quote: its name, unescaped, and the walk after the closing quote.
  std::string name() {
    std::size_t start = m_walk.at();
    bool escaped = m_walk.skip_string();
    std::string_view quoted = m_walk.text().substr(start, m_walk.at() - start);
    if (!escaped) return std::string(quoted.substr(1, quoted.size() - 2));
    return Json::parse(quoted).get<std::string>();
  }

  // The text of the value at the walk's place, which the walk then leaves behind.
  std::string_view value() {
    m_walk.skip_space();
    std::size_t start = m_walk.at();
    m_walk.skip_value();
    return m_walk.text().substr(start, m_walk.at() - start);
  }

 private:
  JsonWalk m_walk;
};

struct Found {
  std::string name;
  std::string_view value;  // the last one given
};

}  // namespace

Json json_members(std::string_view text, std::span<const std::string_view> names) {
  Json members = Json::object();
  if (names.empty()) return members;
  Members reading(text);
  if (reading.peek() != '{') return members;
  reading.step();
  std::vector<Found> found;  // in the order of their first place
  while (reading.peek() == '"') {
    std::string name = reading.name();
    reading.peek();  // the ':'
    reading.step();
    std::string_view value = reading.value();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      auto known = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.name == name; });
      if (known != found.end())
        known->value = value;
      else
        found.push_back({std::move(name), value});
    }
    if (reading.peek() == ',') reading.step();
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
