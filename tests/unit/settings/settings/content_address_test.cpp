/*
 * Checks how a window's content address becomes a full URL, given the build settings. Page paths
 * are resolved against the hosted frontend or, when there is none or it is a local folder, against
 * the shell scheme's base. External and custom scheme URLs pass through whatever the frontend is.
 * The small helpers build the settings for the table of cases.
 */
#include "settings/content_address.h"

#include <gtest/gtest.h>

#include "settings/build_settings.h"

namespace veltrane {
namespace {

// Only for literals known to parse, as the result is unwrapped unchecked.
Url url(std::string_view text) {
  return Url::parse(text).value();
}

BuildSettings built_from(FrontendSource frontend) {
  BuildSettings build;
  build.frontend = std::move(frontend);
  return build;
}

BuildSettings hosted(std::string_view frontend) {
  return built_from(url(frontend));
}

TEST(ContentAddressTest, ResolvesAgainstTheFrontendBase) {
  struct Case {
    std::string_view name;
    ContentAddress address;
    BuildSettings build;
    std::string_view expected;
  };
  // index.html stands for the base itself, so /start?x=1 keeps its path and query where ordinary
  // link resolution would replace them. Other pages follow link rules: about.html against
  // /app/main replaces the last segment and gives /app/about.html.
  const Case cases[] = {
      {"index is the base unchanged", PagePath{"index.html"}, hosted("https://app.example.com/"),
       "https://app.example.com/"},
      {"index keeps a base path", PagePath{"index.html"}, hosted("https://app.example.com/start?x=1"),
       "https://app.example.com/start?x=1"},
      {"page path resolved like a link", PagePath{"about.html"}, hosted("https://app.example.com/"),
       "https://app.example.com/about.html"},
      {"page path beside a base file", PagePath{"about.html"}, hosted("http://127.0.0.1:8080/app/main"),
       "http://127.0.0.1:8080/app/about.html"},
      {"no frontend: shell scheme", PagePath{"index.html"}, BuildSettings{}, "shell://localhost/"},
      {"local folder: shell scheme", PagePath{"docs/intro.html"}, built_from(FrontendFolder{"dist"}),
       "shell://localhost/docs/intro.html"},
      {"external unchanged", ExternalUrl{url("https://other.example.org/x/index.html")},
       hosted("https://app.example.com/"), "https://other.example.org/x/index.html"},
      {"custom scheme unchanged", CustomSchemeUrl{url("shell://localhost/index.html")},
       hosted("https://app.example.com/"), "shell://localhost/index.html"},
  };
  for (const Case& c : cases) {
    auto resolved = resolve_content_address(c.address, c.build);
    // Stops at the first failed case, because the next line reads the resolved value.
    ASSERT_TRUE(resolved.ok()) << c.name << ": " << resolved.error().message;
    EXPECT_EQ(resolved->str(), c.expected) << c.name;
  }
}

TEST(ContentAddressTest, ShellSchemeBaseIsTheOriginWithRootPath) {
  const Url base = shell_scheme_base();
  EXPECT_EQ(base.str(), "shell://localhost/");
  EXPECT_EQ(base.scheme(), "shell");
  EXPECT_EQ(base.host(), "localhost");
  EXPECT_EQ(base.path(), "/");
}

}  // namespace
}  // namespace veltrane
