/*
 * Checks Z85 in both directions, where 4 bytes become 5 characters.
 */
#include "support/z85.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Z85, EncodesThePublishedTestVector) {
  const Bytes hello = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld"), hello);
}

TEST(Z85, SixteenBytesGiveTwentyCharacters) {
  Bytes key(16, 0xFF);
  auto text = z85_encode(key);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 20u);
  EXPECT_EQ(z85_decode(*text), key);
}

TEST(Z85, RejectsLengthsAndCharactersOutsideTheEncoding) {
  EXPECT_FALSE(z85_encode(Bytes{1, 2, 3}));
  EXPECT_FALSE(z85_decode("Hell"));
  EXPECT_FALSE(z85_decode("Hell~"));
  // Five times the highest digit, 84, makes 85^5 - 1 = 4437053124, more than four bytes can hold.
  EXPECT_FALSE(z85_decode("#####"));  // above 2^32 - 1
}

}  // namespace
}  // namespace veltrane
