#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Invariant checks shared by the fuzz targets. A broken invariant aborts, so libFuzzer keeps
// the input and reports it like a crash.
namespace veltrane::fuzz {

[[noreturn]] void broken(std::string_view invariant, std::string_view detail);

inline void check(bool holds, std::string_view invariant, std::string_view detail = {}) {
  if (!holds) broken(invariant, detail);
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

bool is_utf8(std::string_view text);

// A message of the JSON reader: a syntax error with its place, or a number out of range.
bool is_json_reader_message(std::string_view message);

// A message of argument decoding: one of the reader's forms for a value of the wrong shape.
bool is_decode_message(std::string_view message);

}  // namespace veltrane::fuzz
