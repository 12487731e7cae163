/*
 * Turns each four bytes, read as one big-endian number, into five base-85 digits and back, with
 * both directions drawing on one alphabet; empty input gives an empty result, not nullopt.
 */
#include "support/z85.h"

#include <array>

namespace veltrane {

namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int, 256> make_reverse() {
  std::array<int, 256> table{};
  // -1 marks bytes outside the alphabet, since 0 is a real digit.
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}

constexpr auto kReverse = make_reverse();

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char block[5];
    // The remainder is the lowest digit, so the block fills from its end: bytes 0, 0, 0, 86 give
    // "00011".
    for (int j = 4; j >= 0; --j) {
      block[j] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(block, 5);
  }
  return out;
}

std::optional<Bytes> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold; a 32-bit sum would wrap and
    // "#####" would pass the range check below.
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      int digit = kReverse[static_cast<unsigned char>(text[i + j])];
      if (digit < 0) return std::nullopt;
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return out;
}

}  // namespace veltrane
