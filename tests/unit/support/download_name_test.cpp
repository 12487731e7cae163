/*
 * Checks how a suggested name becomes a single file name within a length limit, and how a number
 * is added to it. Directories, leading dots and spaces, and control characters go; if nothing is
 * left, the name is "download".
 */
#include "support/download_name.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(DownloadName, ReducesSuggestionsToAPlainFileName) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  // The length 11 keeps the embedded NUL in the string. Each invalid UTF-8 byte becomes one
  // underscore, so the pair C0 AF gives two.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\notes.txt", "notes.txt"},
      {"dir/", "download"},
      {"..", "download"},
      {" . .hidden ", "hidden"},
      {"", "download"},
      {std::string("a\nb\x7f\tc\0.txt", 11), "abc.txt"},
      {"bell\u0085.txt", "bell.txt"},
      {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt"},
      {"bad\xff\xc3.txt", "bad__.txt"},
      {"over\xc0\xaflong", "over__long"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_file_name(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadName, CutsLongNamesOnACharacterBoundaryKeepingTheExtension) {
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xe2\x82\xac";  // 3 bytes each
  auto name = plain_file_name(euros + ".tar");
  // Not an exact match: whole 3-byte characters may leave a byte or two of the limit unused.
  EXPECT_LE(name.size(), kMaxDownloadNameBytes);
  ASSERT_TRUE(name.ends_with(".tar")) << name;
  auto stem = name.substr(0, name.size() - 4);
  EXPECT_EQ(stem.size() % 3, 0u) << "a character was cut";
  EXPECT_EQ(stem, euros.substr(0, stem.size()));

  // An "extension" too long to be one is cut with the rest.
  auto long_tail = plain_file_name("x." + std::string(300, 'y'));
  // All characters here are one byte, so the cut lands exactly on the limit.
  EXPECT_EQ(long_tail.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(long_tail.starts_with("x.yyy"));
}

TEST(DownloadName, NumbersGoBeforeTheExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string expected;
  };
  // Only the last dot starts the extension, and number 0 leaves the name as it is.
  const Case cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report (1).pdf"},
      {"archive.tar.gz", 12, "archive.tar (12).gz"},
      {"notes", 2, "notes (2)"},
      {"a.", 1, "a (1)."},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.n), c.expected) << c.name;
}

}  // namespace
}  // namespace veltrane
