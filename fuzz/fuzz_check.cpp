/*
 * Turns a failed check into a process abort and classifies error messages by how they begin, so
 * the fuzz targets need not know the variable rest of a message.
 */
#include "fuzz_check.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "support/percent_decode.h"

namespace veltrane::fuzz {

void broken(std::string_view invariant, std::string_view detail) {
  // The precision bounds the print, since a string_view need not end in a null byte.
  std::fprintf(stderr, "broken invariant: %.*s\n", static_cast<int>(invariant.size()), invariant.data());
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool is_utf8(std::string_view text) {
  // Lossy decoding replaces malformed sequences, so only valid text comes back unchanged.
  return utf8_lossy(text) == text;
}

bool is_json_reader_message(std::string_view message) {
  return message.starts_with("parse error at line ") || message.starts_with("number overflow parsing '");
}

bool is_decode_message(std::string_view message) {
  constexpr std::array<std::string_view, 8> forms = {
      "invalid type: ",          "invalid value: ",
      "invalid length ",         "missing field `",
      "unknown variant `",       "data did not match any variant of untagged enum ",
      "invalid channel value `", "recursion limit exceeded",
  };
  for (auto form : forms)
    if (message.starts_with(form)) return true;
  return false;
}

}  // namespace veltrane::fuzz
