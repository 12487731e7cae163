/*
 * Checks how a request path under the shell scheme becomes an asset key and then an answer. The
 * path is first decoded into a key, and then a chain of fallback keys is looked up in the asset
 * set. A hit answers 200 with the asset's bytes, while a miss on the whole chain answers 500 with
 * the key in the body.
 */
#include "settings/shell_scheme.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

constexpr std::string_view kOrigin = "shell://localhost";

std::string text(const Bytes& body) {
  return std::string(body.begin(), body.end());
}

// Names are compared with their case. The marker returned for a missing header keeps it distinct
// from a header with an empty value.
std::string header(const SchemeAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

TEST(ShellSchemeTest, EmptyAssetSetFindsNothing) {
  const AssetSet assets;
  for (std::string_view key : {"index.html", "/index.html", "", "about.html"})
    EXPECT_FALSE(assets.lookup(key).has_value()) << key;
}

TEST(ShellSchemeTest, EveryRequestOnTheEmptySetIsA500NamingTheKey) {
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  // One leading slash is removed, so //twice keeps its second, and a trailing slash is dropped.
  // Nothing left means index.html. Percent escapes are decoded, and the byte FF, which is not
  // valid UTF-8, becomes the replacement character EF BF BD.
  const Case cases[] = {
      {"/", "index.html"},   {"", "index.html"},          {"/about.html", "about.html"},
      {"/docs/", "docs"},    {"/a%20b.html", "a b.html"}, {"/bad%FF", "bad\xEF\xBF\xBD"},
      {"//twice", "/twice"},
  };
  const AssetSet assets;
  for (const Case& c : cases) {
    SchemeAnswer answer = answer_shell_scheme(c.path, assets, kOrigin);
    EXPECT_EQ(answer.status, 500) << c.path;
    EXPECT_EQ(answer.content_type, "text/plain") << c.path;
    EXPECT_EQ(text(answer.body), "asset not found: " + std::string(c.key)) << c.path;
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), kOrigin) << c.path;
    EXPECT_EQ(header(answer, "Content-Security-Policy"), "<absent>") << c.path;
  }
}

TEST(ShellSchemeTest, FallbackChainFindsTheFirstPresentKey) {
  static constexpr std::array<std::uint8_t, 1> kRoot{'R'};
  static constexpr std::array<std::uint8_t, 1> kDocsIndex{'D'};
  static constexpr std::array<std::uint8_t, 1> kGuide{'G'};
  static constexpr std::array<Asset, 3> kAssets{{
      {"docs/index.html", kDocsIndex},
      {"guide.html", kGuide},
      {"index.html", kRoot},
  }};
  const AssetSet assets(kAssets);
  struct Case {
    std::string_view path;
    std::string_view body;
  };
  // /guide is found by adding .html, and /docs/ as docs/index.html. /missing ends at the root
  // index.html, so with a root page present an unknown path answers 200, not an error.
  const Case cases[] = {
      {"/", "R"}, {"/guide", "G"}, {"/guide.html", "G"}, {"/docs/", "D"}, {"/missing", "R"},
  };
  for (const Case& c : cases) {
    SchemeAnswer answer = answer_shell_scheme(c.path, assets, kOrigin);
    EXPECT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.content_type, "text/html") << c.path;
    EXPECT_EQ(text(answer.body), c.body) << c.path;
  }
}

}  // namespace
}  // namespace veltrane
