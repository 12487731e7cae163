/*
 * Runs the path functions on tables of literal inputs and compares the exact text they return.
 * Inputs that must fail sit in lists of their own, because there the error message is compared.
 * join, normalize and resolve_from treat the same dots and separators differently, so a result in
 * one table says nothing about another. resolve_from takes its start directory as an argument,
 * which keeps its results fixed, while resolve depends on the directory the test runs in.
 */
#include "commands/path/path_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrane::path {
namespace {

TEST(PathJoin, JoinsAndNormalises) {
  struct Case {
    std::vector<std::string> paths;
    std::string expected;
  };
  const Case cases[] = {
      {{"a", "b/", "../c"}, "a/c"},
      {{}, "."},
      {{"/", "x"}, "/x"},
      {{"a", "/b"}, "a/b"},  // a later root is only a separator
      {{"a/", ".", "b"}, "a/b"},
      {{"..", "a"}, "a"},  // ".." at the start has nothing to remove
      {{"a", ".."}, "."},
      {{"/", ".."}, "/"},
      {{"a\\", "b"}, "a\\b"},  // a trailing backslash stands for the separator
      {{"", "a"}, "a"},        // an empty element is no root
      {{""}, "."},
  };
  for (const auto& c : cases) EXPECT_EQ(join(c.paths), c.expected) << ::testing::PrintToString(c.paths);
}

TEST(PathNormalize, KeepsTrailingSeparatorAndDotForms) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // A trailing separator changes what an emptied path becomes: "a/.." leaves "", but "a/../"
  // leaves "./". A lone ".." is kept, yet "../a" loses it.
  const Case cases[] = {
      {"a/./b/../c/", "a/c/"},
      {"", "."},
      {".", "."},
      {"..", ".."},
      {"/", "//"},
      {"a/..", ""},
      {"/a/../..", "/"},
      {"../a", "a"},
      {"a//b", "a/b"},
      {"./a/", "a/"},
      {"/x/./y", "/x/y"},
      {"./", "./"},
      {"a/../", "./"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize(c.path), c.expected) << c.path;
}

TEST(PathResolve, AppendsToTheStartAndLetsAbsoluteElementsReplace) {
  struct Case {
    std::vector<std::string> paths;
    std::string expected;
  };
  // Elements apply from left to right: "/home/u" plus "a" is replaced by "/etc", then "x" gives
  // "/etc/x". Three ".." reach the root after two steps and stay there.
  const Case cases[] = {
      {{"a", "b"}, "/home/u/a/b"},     {{"a", "/etc", "x"}, "/etc/x"},
      {{"..", "..", ".."}, "/"},       {{}, "/home/u"},
      {{"./a/", "../b"}, "/home/u/b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve_from("/home/u", c.paths), c.expected) << ::testing::PrintToString(c.paths);
}

TEST(PathResolve, StartsFromTheCurrentDirectory) {
  auto absolute = resolve(std::vector<std::string>{"/tmp", "a/../b"});
  ASSERT_TRUE(absolute);
  EXPECT_EQ(*absolute, "/tmp/b");
  // An empty list yields the working directory, which differs between runs, so only its being
  // absolute can be checked.
  auto here = resolve(std::vector<std::string>{});
  ASSERT_TRUE(here);
  EXPECT_TRUE(is_absolute(*here)) << *here;
}

TEST(PathDirname, DropsTheFinalComponent) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // A single relative component has the empty path as its parent, which is a success and not an
  // error. Text before the dropped component stays as written, so "a//./b/c" keeps its "//./".
  const Case cases[] = {
      {"/a/b", "/a"}, {"/a", "/"},     {"a", ""}, {"a/b/", "a"},      {"a//b", "a"}, {"./a", "."},
      {"..", ""},     {"../..", ".."}, {".", ""}, {"/a/./b/.", "/a"}, {"//a", "/"},  {"a//./b/c", "a//./b"},
  };
  for (const auto& c : cases) {
    auto parent = dirname(c.path);
    ASSERT_TRUE(parent) << c.path;
    EXPECT_EQ(*parent, c.expected) << c.path;
  }
  for (const char* path : {"/", "", "//", "/."}) {
    auto parent = dirname(path);
    ASSERT_FALSE(parent) << path;
    EXPECT_EQ(parent.error().message, "path does not have a parent");
  }
}

TEST(PathExtname, TakesTheTextAfterTheLastDot) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"archive.tar.gz", "gz"}, {"/x/file.txt", "txt"}, {"dir.d/", "d"}, {"..a", "a"}, {"a.", ""},
  };
  for (const auto& c : cases) {
    auto extension = extname(c.path);
    ASSERT_TRUE(extension) << c.path;
    EXPECT_EQ(*extension, c.expected) << c.path;
  }
  // A leading dot alone starts no extension, ".." as final component hides the "a.b" before it,
  // and the byte 0xff can't occur in valid UTF-8.
  for (const char* path : {".profile", "noext", "/", "", "a.b/..", "..", "name.\xff"}) {
    auto extension = extname(path);
    ASSERT_FALSE(extension) << path;
    EXPECT_EQ(extension.error().message, "path does not have an extension");
  }
}

TEST(PathBasename, TakesTheFinalComponentAndRemovesTheExtensionOnce) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::string expected;
  };
  // A trailing "/" or "/." is skipped before the final component is taken, so both "dir/" and
  // "dir/." give "dir".
  const Case cases[] = {
      {"/x/file.tar.gz", ".gz", "file.tar"},
      {"/x/file.tar.gz", std::nullopt, "file.tar.gz"},
      {"/x/file.tar.gz", ".tar", "file.tar.gz"},  // only a suffix is removed
      {"a.gz.gz", ".gz", "a.gz"},
      {"dir/", std::nullopt, "dir"},
      {"dir/.", std::nullopt, "dir"},
      {".profile", std::nullopt, ".profile"},
  };
  for (const auto& c : cases) {
    auto name = basename(c.path, c.ext);
    ASSERT_TRUE(name) << c.path;
    EXPECT_EQ(*name, c.expected) << c.path;
  }
  for (const char* path : {"/", "", "a/..", "."}) {
    auto name = basename(path, std::nullopt);
    ASSERT_FALSE(name) << path;
    EXPECT_EQ(name.error().message, "path does not have a basename");
  }
}

TEST(PathIsAbsolute, OnlyARootMakesAPathAbsolute) {
  EXPECT_TRUE(is_absolute("/a"));
  EXPECT_TRUE(is_absolute("/"));
  // Neither "~" nor a leading backslash counts as a root.
  for (const char* path : {"a", "", "./a", "~/a", "\\a"}) EXPECT_FALSE(is_absolute(path)) << path;
}

}  // namespace
}  // namespace veltrane::path
