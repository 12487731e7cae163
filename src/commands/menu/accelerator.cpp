/*
 * Parses a shortcut text such as "Ctrl+Shift+F5" into a set of modifiers and one key.
 * parse_accelerator cuts the text at each '+', trims the parts, reads all but the last as
 * modifiers and the last as the key. A key is looked up in the table of fixed names first and then
 * matched against the patterns for letters, digits and function keys. Words are compared without
 * regard to ASCII case, and the first part that cannot be read ends the parse with an error
 * instead of a partial result.
 */
#include "commands/menu/accelerator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace veltrane {
namespace {

// Formatted into the unknown-key message after the part that was not recognised.
constexpr std::string_view issue_tracker = "https://github.com/veltrane/veltrane-desktop/issues";

// The case of `word` does not matter, because the comparison folds both sides.
struct ModifierWord {
  std::string_view word;
  Modifier modifier;
};

// "Command or Control" means Control here: there is no Command key on Linux.
constexpr ModifierWord modifier_words[] = {
    {"ALT", Modifier::Alt},
    {"OPTION", Modifier::Alt},
    {"CTRL", Modifier::Control},
    {"CONTROL", Modifier::Control},
    {"SHIFT", Modifier::Shift},
    {"SUPER", Modifier::Super},
    {"META", Modifier::Super},
    {"CMD", Modifier::Super},
    {"COMMAND", Modifier::Super},
    {"CMDORCTRL", Modifier::Control},
    {"CMDORCONTROL", Modifier::Control},
    {"COMMANDORCTRL", Modifier::Control},
    {"COMMANDORCONTROL", Modifier::Control},
};

// Keys with fixed names: the shell's short words, the single punctuation characters and the
// W3C UI Events `code` names, all matched without case. Letters, digits, keypad digits and
// function keys follow a pattern and are recognised in recognize_patterned_key below.
struct NamedKey {
  // Becomes the first member of the resulting Key: the key symbol, such as "KP_Add".
  std::string_view keyval_name;
  // Becomes the second member of the resulting Key: the readable form, such as "Num +".
  std::string_view label;
  // The accepted spellings, at most three. Slots left out in the table are empty views, which
  // recognize_key has to skip.
  std::array<std::string_view, 3> names;
};

// The first matching entry wins, so a spelling added twice would answer to the earlier one. Two
// entries may share a symbol, as "MediaPlayPause" and "MediaPlay" do, and differ in label. The
// plus key is listed by word alone: '+' separates parts and can never reach this table.
constexpr NamedKey named_keys[] = {
    {"apostrophe", "'", {"'", "Quote"}},
    {"comma", ",", {",", "Comma"}},
    {"minus", "-", {"-", "Minus"}},
    {"period", ".", {".", "Period"}},
    {"slash", "/", {"/", "Slash"}},
    {"semicolon", ";", {";", "Semicolon"}},
    {"equal", "=", {"=", "Equal"}},
    {"bracketleft", "[", {"[", "BracketLeft"}},
    {"backslash", "\\", {"\\", "Backslash"}},
    {"bracketright", "]", {"]", "BracketRight"}},
    {"grave", "`", {"`", "Backquote"}},
    {"plus", "+", {"Plus"}},

    {"Up", "Up", {"Up", "ArrowUp"}},
    {"Down", "Down", {"Down", "ArrowDown"}},
    {"Left", "Left", {"Left", "ArrowLeft"}},
    {"Right", "Right", {"Right", "ArrowRight"}},
    {"Return", "Enter", {"Enter", "Return"}},
    {"space", "Space", {"Space"}},
    {"Tab", "Tab", {"Tab"}},
    {"Escape", "Esc", {"Esc", "Escape"}},
    {"BackSpace", "Backspace", {"Backspace"}},
    {"Delete", "Delete", {"Delete"}},
    {"Insert", "Insert", {"Insert"}},
    {"Home", "Home", {"Home"}},
    {"End", "End", {"End"}},
    {"Page_Up", "Page Up", {"PageUp"}},
    {"Page_Down", "Page Down", {"PageDown"}},
    {"Menu", "Menu", {"ContextMenu"}},
    {"Help", "Help", {"Help"}},

    {"KP_Add", "Num +", {"NumAdd", "NumpadAdd"}},
    {"KP_Subtract", "Num -", {"NumSub", "NumSubtract", "NumpadSubtract"}},
    {"KP_Multiply", "Num *", {"NumMult", "NumMultiply", "NumpadMultiply"}},
    {"KP_Divide", "Num /", {"NumDiv", "NumDivide", "NumpadDivide"}},
    {"KP_Decimal", "Num .", {"NumDec", "NumDecimal", "NumpadDecimal"}},
    {"KP_Enter", "Num Enter", {"NumEnter", "NumpadEnter"}},
    {"KP_Equal", "Num =", {"NumEqual", "NumpadEqual"}},
    {"KP_Separator", "Num ,", {"NumComma", "NumpadComma"}},
    {"Num_Lock", "Num Lock", {"NumLock"}},

    {"Caps_Lock", "Caps Lock", {"CapsLock"}},
    {"Scroll_Lock", "Scroll Lock", {"ScrollLock"}},
    {"Print", "Print Screen", {"PrintScreen"}},
    {"Pause", "Pause", {"Pause"}},

    {"XF86AudioRaiseVolume", "Volume Up", {"VolumeUp", "AudioVolumeUp"}},
    {"XF86AudioLowerVolume", "Volume Down", {"VolumeDown", "AudioVolumeDown"}},
    {"XF86AudioMute", "Mute", {"VolumeMute", "AudioVolumeMute"}},
    {"XF86AudioPlay", "Play/Pause", {"MediaPlayPause"}},
    {"XF86AudioStop", "Stop", {"MediaStop"}},
    {"XF86AudioNext", "Next Track", {"MediaNextTrack", "MediaTrackNext"}},
    {"XF86AudioPrev", "Previous Track", {"MediaPrevTrack", "MediaPreviousTrack", "MediaTrackPrevious"}},
    {"XF86Back", "Back", {"BrowserBack"}},
    {"XF86Forward", "Forward", {"BrowserForward"}},
    {"XF86Refresh", "Refresh", {"BrowserRefresh"}},
    {"XF86HomePage", "Home Page", {"BrowserHome"}},
    {"XF86Search", "Search", {"BrowserSearch"}},
    {"XF86Stop", "Stop", {"BrowserStop"}},
    {"XF86Favorites", "Favorites", {"BrowserFavorites"}},
    {"XF86Mail", "Mail", {"LaunchMail"}},
    {"XF86MyComputer", "My Computer", {"LaunchApp1"}},
    {"XF86Calculator", "Calculator", {"LaunchApp2"}},
    {"XF86Eject", "Eject", {"Eject"}},
    {"XF86PowerOff", "Power", {"Power"}},
    {"XF86Sleep", "Sleep", {"Sleep"}},
    {"XF86WakeUp", "Wake Up", {"WakeUp"}},
    {"XF86AudioMedia", "Media", {"MediaSelect", "LaunchMediaPlayer"}},
    {"XF86AudioPlay", "Play", {"MediaPlay"}},
    {"XF86AudioPause", "Pause Media", {"MediaPause"}},
    {"XF86AudioRecord", "Record", {"MediaRecord"}},
    {"XF86AudioRewind", "Rewind", {"MediaRewind"}},
    {"XF86AudioForward", "Fast Forward", {"MediaFastForward"}},
    {"XF86Suspend", "Suspend", {"Suspend"}},

    // The keys of other writing systems, by the symbol they carry (the one of the US layout
    // where it has one).
    {"less", "<", {"IntlBackslash"}},
    {"backslash", "\\", {"IntlRo"}},
    {"yen", "¥", {"IntlYen"}},
    {"Henkan_Mode", "Convert", {"Convert"}},
    {"Muhenkan", "Non-convert", {"NonConvert"}},
    {"Hiragana_Katakana", "Kana", {"KanaMode"}},
    {"Hangul", "Hangul", {"Lang1"}},
    {"Hangul_Hanja", "Hanja", {"Lang2"}},
    {"Katakana", "Katakana", {"Lang3", "Katakana"}},
    {"Hiragana", "Hiragana", {"Lang4", "Hiragana"}},
    {"Zenkaku_Hankaku", "Zenkaku/Hankaku", {"Lang5"}},

    {"BackSpace", "Num Backspace", {"NumpadBackspace"}},
    {"Clear", "Clear", {"NumpadClear", "NumpadClearEntry"}},
    {"numbersign", "Num #", {"NumpadHash"}},
    {"KP_Multiply", "Num *", {"NumpadStar"}},
    {"parenleft", "Num (", {"NumpadParenLeft"}},
    {"parenright", "Num )", {"NumpadParenRight"}},

    // The editing keys of older keyboards.
    {"Redo", "Again", {"Again"}},
    {"XF86Copy", "Copy", {"Copy"}},
    {"XF86Cut", "Cut", {"Cut"}},
    {"XF86Paste", "Paste", {"Paste"}},
    {"Find", "Find", {"Find"}},
    {"XF86Open", "Open", {"Open"}},
    {"Select", "Select", {"Select"}},
    {"Undo", "Undo", {"Undo"}},
    {"Cancel", "Abort", {"Abort"}},
    // Keys without a toolkit name, by their key symbol number.
    {"0x1005ff70", "Props", {"Props"}},
    {"0x100811d0", "Fn", {"Fn"}},
    {"0x100811d1", "Fn Lock", {"FnLock"}},

    // The modifier keys themselves.
    {"Shift_L", "Left Shift", {"ShiftLeft"}},
    {"Shift_R", "Right Shift", {"ShiftRight"}},
    {"Control_L", "Left Ctrl", {"ControlLeft"}},
    {"Control_R", "Right Ctrl", {"ControlRight"}},
    {"Alt_L", "Left Alt", {"AltLeft"}},
    {"Alt_R", "Right Alt", {"AltRight"}},
    {"Super_L", "Left Super", {"MetaLeft", "OSLeft", "Super"}},
    {"Super_R", "Right Super", {"MetaRight", "OSRight"}},
    {"Hyper_L", "Hyper", {"Hyper"}},
};

// ASCII only and independent of the locale; the bytes of multi-byte UTF-8 characters pass through
// unchanged.
constexpr char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char to_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Folding first lets one range check cover both cases.
constexpr bool is_letter(char c) {
  return to_upper(c) >= 'A' && to_upper(c) <= 'Z';
}
constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Folding never changes the length, so unequal sizes settle the answer, and the check also keeps
// b[i] in range.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

// White space in the Unicode sense (no-break and ideographic spaces too) around a part.
std::string_view trim(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    // U8_NEXT moves `next` past a whole code point and sets `c` negative for ill-formed UTF-8.
    // Such bytes stop the trimming and stay in the part.
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    // Moved only once the character is known to be white space, so the first other character is
    // kept.
    start = next;
  }
  std::int32_t end = length;
  // Stops at `start`, so a part made of white space alone gives an empty view instead of running
  // past the front.
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  // A view into the caller's text, not a copy: it is valid only as long as that text is.
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::optional<Modifier> recognize_modifier(std::string_view word) {
  for (const auto& entry : modifier_words)
    if (equals_ignoring_case(word, entry.word)) return entry.modifier;
  return std::nullopt;
}

// F1 to F35, written without leading zeros.
std::optional<Key> recognize_function_key(std::string_view word) {
  // The size is tested first, which makes word[0] and word[1] readable. Three characters leave
  // room for two digits, so the number below cannot exceed 99. The test for '0' turns away "F0"
  // and "F05".
  if (word.size() < 2 || word.size() > 3 || to_upper(word[0]) != 'F' || word[1] == '0') return std::nullopt;
  int number = 0;
  for (char c : word.substr(1)) {
    if (!is_digit(c)) return std::nullopt;
    // For "F12" the number goes from 1 to 1 * 10 + 2 = 12.
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 35) return std::nullopt;
  // Built again from the number, so "f5" also gives "F5", as symbol and label alike.
  auto name = fmt::format("F{}", number);
  return Key{name, name};
}

// Splits the word into its last character and the head before it. "KeyA" has the head "Key" and
// gives symbol "a", label "A"; "Digit7" gives "7" for both; "Num7" and "Numpad7" give "KP_7" and
// "Num 7". "F5" has the head "F", which fits none of these, and goes on to the function keys.
std::optional<Key> recognize_patterned_key(std::string_view word) {
  // An empty word yields '\0', neither letter nor digit, and is then turned down by the size check
  // for function keys.
  char last = word.empty() ? '\0' : word.back();
  auto head = word.substr(0, word.empty() ? 0 : word.size() - 1);
  bool letter_code = equals_ignoring_case(head, "Key");
  bool digit_code = equals_ignoring_case(head, "Digit");
  bool keypad_code = equals_ignoring_case(head, "Num") || equals_ignoring_case(head, "Numpad");

  // An empty head means a single character, so "f" alone is the letter key and not the start of a
  // function key.
  if (is_letter(last) && (head.empty() || letter_code))
    return Key{std::string(1, to_lower(last)), std::string(1, to_upper(last))};
  if (is_digit(last) && (head.empty() || digit_code)) return Key{std::string(1, last), std::string(1, last)};
  if (is_digit(last) && keypad_code) return Key{fmt::format("KP_{}", last), fmt::format("Num {}", last)};
  return recognize_function_key(word);
}

std::optional<Key> recognize_key(std::string_view word) {
  // Without the test for an empty name, an empty word would match the unfilled third slot of the
  // first entry.
  for (const auto& entry : named_keys)
    for (auto name : entry.names)
      if (!name.empty() && equals_ignoring_case(word, name))
        return Key{std::string(entry.keyval_name), std::string(entry.label)};
  return recognize_patterned_key(word);
}

}  // namespace

// A modifier word in last place is looked up as a key. "Ctrl+Shift" therefore fails, as "Shift"
// alone is no key name, while "Ctrl+Super" gives Control with the left Super key.
Result<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto plus = text.find('+', start);
    auto part =
        trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    // Catches an empty text, "Ctrl+" and "Ctrl++" alike, so the plus key has to be written
    // "Ctrl+Plus".
    if (part.empty()) return fail(fmt::format(kEmptyAcceleratorPartText, text));
    parts.push_back(part);
    // Left only after a part was stored, so `parts` holds at least one entry and parts.back()
    // below is valid.
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }

  Accelerator accelerator;
  // Leaves out the last part; for a lone key such as "F5" the loop does not run and no modifier is
  // set.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // Modifiers may come in any order but must precede the key: "A+Ctrl" fails here because "A" is
    // not a modifier.
    auto modifier = recognize_modifier(parts[i]);
    if (!modifier) return fail(fmt::format(kAcceleratorFormatText, text));
    accelerator.mods.add(*modifier);
  }

  auto key = recognize_key(parts.back());
  // Quotes the trimmed key part alone, where the two errors above quote the whole text.
  if (!key) return fail(fmt::format(kUnknownAcceleratorKeyText, parts.back(), issue_tracker));
  accelerator.key = std::move(*key);
  return accelerator;
}

}  // namespace veltrane
