#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "support/json.h"

namespace veltrane {

// Builds one JSON value from the reader's events in the same pass that checks the text, as the
// library's own parser builds it (a member named twice keeps its first place and its last value),
// and stops at nesting deeper than `max_depth` (kMaxJsonDepth for a whole text). Used with
// Json::sax_parse, or fed the events of one value inside a larger text.
class JsonTreeBuilder {
 public:
  explicit JsonTreeBuilder(std::size_t max_depth = kMaxJsonDepth) : m_max_depth(max_depth) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return put(Json(value)); }
  bool string(std::string& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool key(std::string& name) {
    m_member = &(*m_open.back())[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception& error) {
    m_message = json_library_message(error);
    return false;
  }

  // Whether the value read so far is whole: no object or array is still open.
  bool complete() const { return m_open.empty(); }
  Json take() { return std::move(m_root); }
  // The reader's message of the syntax error that stopped it; empty when the depth stopped it.
  const std::string& message() const { return m_message; }

 private:
  Json* place(Json value) {
    if (m_open.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    Json& container = *m_open.back();
    if (container.is_array()) {
      auto& items = container.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *m_member = std::move(value);
    return m_member;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json::value_t type) {
    if (m_open.size() == m_max_depth) return false;
    m_open.push_back(place(Json(type)));
    return true;
  }
  bool close() {
    m_open.pop_back();
    return true;
  }

  std::size_t m_max_depth;
  Json m_root;
  std::vector<Json*> m_open;
  Json* m_member = nullptr;
  std::string m_message;
};

}  // namespace veltrane
