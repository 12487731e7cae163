/*
 * Reduces a suggested name to one that can be saved, and numbers it when asked. plain_file_name()
 * walks the text one UTF-8 character at a time, filtering as it copies, and shortens the result
 * only afterwards. Both public functions find the extension through extension_start(), so they
 * split a name alike.
 */
#include "support/download_name.h"

#include <cstdint>

namespace veltrane {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(0);
  std::size_t length;
  std::uint32_t code;
  if (lead < 0x80) return 1;
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // A value must use its shortest form: e0 80 80 decodes to 0, below 0x800, and is refused.
  bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  bool surrogate = code >= 0xd800 && code <= 0xdfff;
  if (overlong || surrogate || code > 0x10ffff) return 0;
  return length;
}

bool is_control(std::string_view character) {
  auto lead = static_cast<std::uint8_t>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7f;
  // U+0080 to U+009F, the C1 controls.
  return character.size() == 2 && lead == 0xc2 && static_cast<std::uint8_t>(character[1]) < 0xa0;
}

// The last '.' that starts an extension: not the first character.
std::size_t extension_start(std::string_view name) {
  auto dot = name.rfind('.');
  // Returning the size means an empty extension, so ".profile" is all stem.
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// `text` cut to at most `bytes`, never inside a character.
std::string_view cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte dropped; while it is a continuation byte the cut would split a
  // character. With a two-byte character at 199 and 200, a limit of 200 moves back to 199.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string plain_file_name(std::string_view suggested) {
  auto separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);

  std::string name;
  while (!suggested.empty()) {
    std::size_t length = utf8_sequence(suggested);
    // Only one byte is consumed, so each bad byte yields its own '_' and decoding resumes at the
    // next.
    if (length == 0) {
      name += '_';
      suggested.remove_prefix(1);
      continue;
    }
    auto character = suggested.substr(0, length);
    suggested.remove_prefix(length);
    if (is_control(character)) continue;
    // Tests the output, not the input position, so a dot that follows a dropped control character
    // is still leading and goes too.
    if (name.empty() && (character == "." || character == " ")) continue;
    name += character;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return std::string(kFallbackDownloadName);
  if (name.size() <= kMaxDownloadNameBytes) return name;

  std::string_view whole = name;
  std::string_view extension = whole.substr(extension_start(whole));
  constexpr std::size_t kLongestKeptExtension = 16;
  // The length includes the dot; a longer tail is cut like the rest of the name.
  if (extension.size() > kLongestKeptExtension) extension = {};
  // The extension's bytes are set aside first: with ".pdf" the stem gets 196 and the total stays
  // within 200.
  std::string stem(cut(whole, kMaxDownloadNameBytes - extension.size()));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem + std::string(extension);
}

std::string numbered_file_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  auto dot = extension_start(name);
  // Only the last extension counts: "a.tar.gz" with 1 becomes "a.tar (1).gz".
  return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" + std::string(name.substr(dot));
}

}  // namespace veltrane
