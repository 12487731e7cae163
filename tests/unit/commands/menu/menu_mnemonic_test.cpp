/*
 * Checks the change from & marks to the toolkit's _ marks. Text without an ampersand gives no
 * value, even if it holds underscores.
 */
#include "commands/menu/menu_mnemonic.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(MenuMnemonic, AmpersandsBecomeTheToolkitsMnemonicMarks) {
  struct Case {
    const char* text;
    std::optional<std::string> label;
  };
  // In Snake_&Case the underscore is doubled and the mark adds a third. In &&&x the first two make
  // a literal &, the third marks x. Of two marks, the first is kept.
  const Case cases[] = {
      {"Print", std::nullopt},
      {"Save_As", std::nullopt},
      {"", std::nullopt},
      {"&Print", "_Print"},
      {"Save &As", "Save _As"},
      {"Fish && Chips", "Fish & Chips"},
      {"&&Done", "&Done"},
      {"&Fish && &Chips", "_Fish & Chips"},
      {"Snake_&Case", "Snake___Case"},
      {"End&", "End&"},
      {"&", "&"},
      {"&&&x", "&_x"},
      {"&\xc3\xa9t\xc3\xa9", "_\xc3\xa9t\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mnemonic_label(c.text), c.label);
  }
}

}  // namespace
}  // namespace veltrane
