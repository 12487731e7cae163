#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace veltrane {

enum class Modifier : std::uint8_t {
  Shift = 1 << 0,
  Control = 1 << 1,
  Alt = 1 << 2,
  Super = 1 << 3,
};

// A set of modifiers; the GTK side maps each one to its GdkModifierType mask.
class Modifiers {
 public:
  constexpr Modifiers() = default;
  constexpr bool has(Modifier modifier) const { return (m_bits & static_cast<std::uint8_t>(modifier)) != 0; }
  constexpr void add(Modifier modifier) { m_bits |= static_cast<std::uint8_t>(modifier); }
  constexpr bool empty() const { return m_bits == 0; }
  friend constexpr bool operator==(Modifiers, Modifiers) = default;

 private:
  std::uint8_t m_bits = 0;
};

// The main key of an accelerator: the GDK keyval name (for gdk_keyval_from_name, e.g. "k", "F5",
// "Up", "KP_Add", "bracketleft"; "0x" and hex digits for a key symbol the toolkit has no name
// for) and the text a menu shows for it ("K", "F5", "Up", "Num +").
struct Key {
  std::string keyval_name;
  std::string label;
  friend bool operator==(const Key&, const Key&) = default;
};

struct Accelerator {
  Modifiers mods;
  Key key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Parses "Ctrl + Shift + K" style text: modifiers first, one key last, parts split at '+',
// white space around parts ignored, letter case ignored. The error texts carry no family prefix.
Result<Accelerator> parse_accelerator(std::string_view text);

// Its failures, with the whole accelerator (the key part and the tracker's address for the last).
inline constexpr std::string_view kEmptyAcceleratorPartText =
    "Found empty token while parsing accelerator: {}";
inline constexpr std::string_view kAcceleratorFormatText =
    "Invalid accelerator format: \"{}\", an accelerator should have the modifiers first and only one main "
    "key, "
    "for example: \"Shift + Alt + K\"";
inline constexpr std::string_view kUnknownAcceleratorKeyText =
    "Couldn't recognize \"{}\" as a valid key for accelerator, if you feel like it should be, please report "
    "this "
    "to {}";

}  // namespace veltrane
