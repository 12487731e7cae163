#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace veltrane {

// One command answer: JSON text, raw bytes, or a failure whose value is JSON (a string
// holding the message for every failure of this system).
struct CommandReply {
  enum class Kind { Json, Bytes, Failure };

  Kind kind = Kind::Json;
  std::string json;  // Json: the result text; Failure: the error value's JSON text
  Bytes bytes;       // Bytes only

  static CommandReply ok_json(std::string text) { return {Kind::Json, std::move(text), {}}; }
  static CommandReply ok_bytes(Bytes data) { return {Kind::Bytes, {}, std::move(data)}; }
  static CommandReply failure(std::string_view message);

  bool is_failure() const { return kind == Kind::Failure; }
};

}  // namespace veltrane
