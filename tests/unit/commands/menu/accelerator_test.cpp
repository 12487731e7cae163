/*
 * Exercises parse_accelerator, which splits a text at its plus signs, reads the leading parts as
 * modifiers and the last part as the one main key. Success gives a set of modifiers and a Key,
 * which pairs a keyval name with a label for display; failure gives a message. The tests take
 * these in turn: modifier spellings and white space, the table of key names, and the exact error
 * texts.
 */
#include "commands/menu/accelerator.h"

#include <initializer_list>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Builds an expected set one modifier at a time. An empty list gives the set without modifiers,
// which a bare key must produce.
Modifiers mods(std::initializer_list<Modifier> list) {
  Modifiers result;
  for (auto modifier : list) result.add(modifier);
  return result;
}

// Case is ignored and white space around each part is trimmed. The spellings that offer Command or
// Control all mean Control here, while Cmd, Command and Meta alone mean Super. Each row ends in
// the same key, so a K typed in either case must give the keyval k and the label K.
TEST(Accelerator, ModifierWordsInAnyCaseAndSpacing) {
  struct Case {
    const char* text;
    Modifiers expected;
  };
  // The second row splits into three parts; once the spaces and the tab are trimmed they read
  // ctrl, SHIFT and k, which gives the same result as the first row.
  const Case cases[] = {
      {"Ctrl+Shift+K", mods({Modifier::Control, Modifier::Shift})},
      {"  ctrl +  SHIFT\t+ k ", mods({Modifier::Control, Modifier::Shift})},
      // White space beyond ASCII: no-break, ideographic, line separator, em space.
      {"\u00a0Ctrl\u3000+\u2028Shift\u2003+k\u00a0", mods({Modifier::Control, Modifier::Shift})},
      {"\u202fK\u205f", mods({})},
      {"Control+K", mods({Modifier::Control})},
      {"alt+K", mods({Modifier::Alt})},
      {"Option+K", mods({Modifier::Alt})},
      {"shift+K", mods({Modifier::Shift})},
      {"Super+K", mods({Modifier::Super})},
      {"meta+K", mods({Modifier::Super})},
      {"Cmd+K", mods({Modifier::Super})},
      {"COMMAND+K", mods({Modifier::Super})},
      {"CmdOrCtrl+K", mods({Modifier::Control})},
      {"cmdorcontrol+K", mods({Modifier::Control})},
      {"CommandOrCtrl+K", mods({Modifier::Control})},
      {"CommandOrControl+Alt+Shift+Super+K",
       mods({Modifier::Control, Modifier::Alt, Modifier::Shift, Modifier::Super})},
      {"K", mods({})},
  };
  for (const auto& c : cases) {
    auto accelerator = parse_accelerator(c.text);
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(accelerator) << c.text << ": " << accelerator.error().message;
    EXPECT_EQ(accelerator->mods, c.expected) << c.text;
    EXPECT_EQ(accelerator->key, (Key{"k", "K"})) << c.text;
  }
}

// Plain characters, short words and W3C code names can lead to the same key: [ and BracketLeft, or
// up and ArrowUp. The label may differ from the keyval name, as with Enter, whose keyval is
// Return. Super has two roles: in front it is a modifier, in last place it is the left Super key.
// Shift in last place is an error instead.
TEST(Accelerator, EveryKeyClassNamesItsKeyval) {
  struct Case {
    const char* text;
    const char* keyval_name;
    const char* label;
  };
  // Entries may share a keyval and still differ in label: Backspace and NumpadBackspace both give
  // BackSpace, but the second is shown as Num Backspace. The keyval alone therefore does not
  // identify a row. Props, Fn and FnLock carry a hexadecimal keyval as text in place of a name.
  const Case cases[] = {
      // single characters
      {"a", "a", "A"},
      {"Z", "z", "Z"},
      {"0", "0", "0"},
      {"9", "9", "9"},
      {"'", "apostrophe", "'"},
      {",", "comma", ","},
      {"-", "minus", "-"},
      {".", "period", "."},
      {"/", "slash", "/"},
      {";", "semicolon", ";"},
      {"=", "equal", "="},
      {"[", "bracketleft", "["},
      {"\\", "backslash", "\\"},
      {"]", "bracketright", "]"},
      {"`", "grave", "`"},
      // function keys
      {"F1", "F1", "F1"},
      {"f12", "F12", "F12"},
      {"F35", "F35", "F35"},
      // key words
      {"up", "Up", "Up"},
      {"DOWN", "Down", "Down"},
      {"Left", "Left", "Left"},
      {"Right", "Right", "Right"},
      {"Enter", "Return", "Enter"},
      {"space", "space", "Space"},
      {"Tab", "Tab", "Tab"},
      {"Esc", "Escape", "Esc"},
      {"escape", "Escape", "Esc"},
      {"Backspace", "BackSpace", "Backspace"},
      {"Delete", "Delete", "Delete"},
      {"Insert", "Insert", "Insert"},
      {"Home", "Home", "Home"},
      {"End", "End", "End"},
      {"PageUp", "Page_Up", "Page Up"},
      {"pagedown", "Page_Down", "Page Down"},
      {"NUM0", "KP_0", "Num 0"},
      {"num9", "KP_9", "Num 9"},
      {"NumAdd", "KP_Add", "Num +"},
      {"NumSubtract", "KP_Subtract", "Num -"},
      {"NumMultiply", "KP_Multiply", "Num *"},
      {"NumDivide", "KP_Divide", "Num /"},
      {"NumDecimal", "KP_Decimal", "Num ."},
      {"NumEnter", "KP_Enter", "Num Enter"},
      {"NumLock", "Num_Lock", "Num Lock"},
      {"CapsLock", "Caps_Lock", "Caps Lock"},
      {"PrintScreen", "Print", "Print Screen"},
      {"ScrollLock", "Scroll_Lock", "Scroll Lock"},
      {"Pause", "Pause", "Pause"},
      {"Plus", "plus", "+"},
      {"VolumeUp", "XF86AudioRaiseVolume", "Volume Up"},
      // W3C UI Events code names
      {"KeyA", "a", "A"},
      {"keyz", "z", "Z"},
      {"Digit1", "1", "1"},
      {"BracketLeft", "bracketleft", "["},
      {"Backquote", "grave", "`"},
      {"Quote", "apostrophe", "'"},
      {"NumpadAdd", "KP_Add", "Num +"},
      {"numpad7", "KP_7", "Num 7"},
      {"NumpadComma", "KP_Separator", "Num ,"},
      {"ArrowUp", "Up", "Up"},
      {"ContextMenu", "Menu", "Menu"},
      {"MediaTrackNext", "XF86AudioNext", "Next Track"},
      {"BrowserBack", "XF86Back", "Back"},
      {"IntlBackslash", "less", "<"},
      {"IntlRo", "backslash", "\\"},
      {"IntlYen", "yen", "¥"},
      {"Convert", "Henkan_Mode", "Convert"},
      {"NonConvert", "Muhenkan", "Non-convert"},
      {"KanaMode", "Hiragana_Katakana", "Kana"},
      {"Lang1", "Hangul", "Hangul"},
      {"Lang2", "Hangul_Hanja", "Hanja"},
      {"Lang3", "Katakana", "Katakana"},
      {"Lang4", "Hiragana", "Hiragana"},
      {"Lang5", "Zenkaku_Hankaku", "Zenkaku/Hankaku"},
      {"Hiragana", "Hiragana", "Hiragana"},
      {"NumpadBackspace", "BackSpace", "Num Backspace"},
      {"NumpadClear", "Clear", "Clear"},
      {"NumpadClearEntry", "Clear", "Clear"},
      {"NumpadParenLeft", "parenleft", "Num ("},
      {"NumpadParenRight", "parenright", "Num )"},
      {"NumpadHash", "numbersign", "Num #"},
      {"NumpadStar", "KP_Multiply", "Num *"},
      {"NumpadEqual", "KP_Equal", "Num ="},
      {"MediaSelect", "XF86AudioMedia", "Media"},
      {"MediaPlay", "XF86AudioPlay", "Play"},
      {"MediaFastForward", "XF86AudioForward", "Fast Forward"},
      {"Again", "Redo", "Again"},
      {"Copy", "XF86Copy", "Copy"},
      {"Cut", "XF86Cut", "Cut"},
      {"Find", "Find", "Find"},
      {"Open", "XF86Open", "Open"},
      {"Paste", "XF86Paste", "Paste"},
      {"Props", "0x1005ff70", "Props"},
      {"Select", "Select", "Select"},
      {"Undo", "Undo", "Undo"},
      {"Abort", "Cancel", "Abort"},
      {"Suspend", "XF86Suspend", "Suspend"},
      {"Fn", "0x100811d0", "Fn"},
      {"FnLock", "0x100811d1", "Fn Lock"},
      {"ShiftLeft", "Shift_L", "Left Shift"},
      {"ControlRight", "Control_R", "Right Ctrl"},
      {"AltLeft", "Alt_L", "Left Alt"},
      {"MetaLeft", "Super_L", "Left Super"},
      {"OSRight", "Super_R", "Right Super"},
      {"Super", "Super_L", "Left Super"},
      {"Hyper", "Hyper_L", "Hyper"},
      {"F24", "F24", "F24"},
  };
  for (const auto& c : cases) {
    // The prefix puts each name in last place behind a real modifier, which matters for words such
    // as Super that could also be read as one. Just the key is compared, because modifiers have
    // their own test.
    auto accelerator = parse_accelerator(std::string("Ctrl+") + c.text);
    ASSERT_TRUE(accelerator) << c.text << ": " << accelerator.error().message;
    EXPECT_EQ(accelerator->key, (Key{c.keyval_name, c.label})) << c.text;
  }
}

// There are three kinds of failure. An empty part is reported with the whole text as it was given,
// spaces included. A leading part that is no modifier is a format error, also with the whole text:
// K+Ctrl fails because K stands in front. A last part that names no key is reported alone and
// trimmed, so "Ctrl + Nope" mentions just Nope.
TEST(Accelerator, ErrorsNameTheWholeTextOrTheKey) {
  // Both tails begin with the closing quote, so a row supplies the opening quote and the offending
  // text and then appends the tail.
  const std::string format_tail =
      "\", an accelerator should have the modifiers first and only one main key, for example: \"Shift + Alt "
      "+ K\"";
  const std::string unknown_tail =
      "\" as a valid key for accelerator, if you feel like it should be, please report this to "
      "https://github.com/veltrane/veltrane-desktop/issues";
  struct Case {
    const char* text;
    std::string message;
  };
  // Ctrl++K splits into Ctrl, an empty part and K, so a plus sign can't stand for the plus key and
  // the word Plus is needed. Hyper is a key and no modifier, hence the format error when K follows
  // it. Numbered names are strict: F35 is accepted but F36, F0 and F01 are not, Num takes a single
  // digit, and Digit without its digit is unknown.
  const Case cases[] = {
      {"Ctrl++K", "Found empty token while parsing accelerator: Ctrl++K"},
      {"Ctrl + + K", "Found empty token while parsing accelerator: Ctrl + + K"},
      {"Ctrl+", "Found empty token while parsing accelerator: Ctrl+"},
      {"", "Found empty token while parsing accelerator: "},
      {"   ", "Found empty token while parsing accelerator:    "},
      {"Ctrl+\u3000", "Found empty token while parsing accelerator: Ctrl+\u3000"},
      {"Ctrl+\u200bK",
       "Couldn't recognize \"\u200bK" + unknown_tail},  // a zero-width space is no white space
      {"Unidentified", "Couldn't recognize \"Unidentified" + unknown_tail},
      {"K+Ctrl", "Invalid accelerator format: \"K+Ctrl" + format_tail},
      {"Ctrl+Hyper+K", "Invalid accelerator format: \"Ctrl+Hyper+K" + format_tail},
      {"Ctrl + Nope", "Couldn't recognize \"Nope" + unknown_tail},
      {"Ctrl+Shift", "Couldn't recognize \"Shift" + unknown_tail},
      {"F36", "Couldn't recognize \"F36" + unknown_tail},
      {"F0", "Couldn't recognize \"F0" + unknown_tail},
      {"F01", "Couldn't recognize \"F01" + unknown_tail},
      {"Num10", "Couldn't recognize \"Num10" + unknown_tail},
      {"KeyAB", "Couldn't recognize \"KeyAB" + unknown_tail},
      {"Digit", "Couldn't recognize \"Digit" + unknown_tail},
      {"é", "Couldn't recognize \"é" + unknown_tail},
  };
  for (const auto& c : cases) {
    auto accelerator = parse_accelerator(c.text);
    ASSERT_FALSE(accelerator) << c.text;
    EXPECT_EQ(accelerator.error().message, c.message);
  }
}

}  // namespace
}  // namespace veltrane
