#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/arguments.h"
#include "support/url.h"

namespace veltrane {

// A page callback id, chosen by the page.
using CallbackId = std::uint32_t;

// Request headers in arrival order; names compare without regard to ASCII case.
class Headers {
 public:
  Headers() = default;
  explicit Headers(std::vector<std::pair<std::string, std::string>> entries)
      : m_entries(std::move(entries)) {}
  void add(std::string name, std::string value) { m_entries.emplace_back(std::move(name), std::move(value)); }
  // The first value under `name`.
  std::optional<std::string_view> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

 private:
  std::vector<std::pair<std::string, std::string>> m_entries;
};

// A JSON body kept as the text it came in: it has been checked whole, so only the members that a
// command's declared arguments read need building.
struct CheckedJsonText {
  Bytes text;
  std::string_view view() const { return {reinterpret_cast<const char*>(text.data()), text.size()}; }
  bool operator==(const CheckedJsonText&) const = default;
};

// What a call carries to its command: a built JSON value, raw bytes, or a checked JSON text.
using CallPayload = std::variant<Json, Bytes, CheckedJsonText>;

// One parsed page call, from either transport.
struct CommandCall {
  std::string command;
  CallbackId callback = 0;
  CallbackId error = 0;
  Url origin;
  CallPayload body;
  Headers headers;
  std::string invoke_key;
  // Message transport only: the page could not use the scheme, so replies must not use channels.
  bool custom_protocol_ipc_blocked = false;
  // The size of the text the body was read from (the request body or the message).
  std::size_t body_size = 0;
};

}  // namespace veltrane
