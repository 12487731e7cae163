/*
 * Feeds user-dirs text and a home folder to parse_user_dirs and checks the resulting map, whose
 * keys are the names without XDG_ and _DIR.
 */
#include "settings/user_dirs.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(UserDirs, ReadsQuotedEntriesUnderHomeOrAbsolute) {
  // The raw string passes backslashes through untouched, so the parser itself has to turn \" into
  // a quote and \$ into a dollar sign.
  const char* contents = R"(# This file is written by xdg-user-dirs-update
# comment with XDG_FAKE_DIR="$HOME/Fake"
XDG_DESKTOP_DIR="$HOME/Desktop"
  XDG_MUSIC_DIR = "$HOME/My Music"
XDG_PICTURES_DIR="/srv/pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
XDG_VIDEOS_DIR="$HOME/Films"
XDG_TEMPLATES_DIR="$HOME/"
XDG_PUBLICSHARE_DIR="$HOME/Quote\"d \$dir"
XDG_DOCUMENTS_DIR=$HOME/Unquoted
XDG_DOWNLOAD_DIR="relative/Downloads"
XDG__DIR="/empty-name"
OTHER_DIR="/not-xdg"
XDG_BROKEN
)";
  auto entries = parse_user_dirs(contents, "/home/u");
  const std::map<std::string, std::string, std::less<>> expected{
      {"DESKTOP", "/home/u/Desktop"},
      {"MUSIC", "/home/u/My Music"},
      {"PICTURES", "/srv/pictures"},
      {"VIDEOS", "/home/u/Films"},  // the later line wins
      {"TEMPLATES", "/home/u"},     // pointed at home: the directory is turned off
      {"PUBLICSHARE", "/home/u/Quote\"d $dir"},
  };
  // Comparing whole maps also proves what is dropped: the comment, the unquoted and relative
  // paths, the empty name, the foreign key and the line without a value.
  EXPECT_EQ(entries, expected);
}

TEST(UserDirs, HomeWithTrailingSlashGetsNoDoubleSeparator) {
  // The line ends in CRLF, so a stray carriage return must not spoil the entry either.
  auto entries = parse_user_dirs("XDG_MUSIC_DIR=\"$HOME/Music\"\r\n", "/home/u/");
  EXPECT_EQ(entries.at("MUSIC"), "/home/u/Music");
}

}  // namespace
}  // namespace veltrane
