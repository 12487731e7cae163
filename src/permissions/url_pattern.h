#pragma once

#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url.h"

namespace veltrane {

// The address pattern of a remote origin rule. No rule of the compiled-in grant uses one, so only
// a small part of the URL Pattern syntax is supported: "scheme://host[:port]/path" where scheme,
// host and port must equal the address's (after the usual lower-casing and default-port rules) and
// `*` in the path matches any run of characters, "/" included. The address's query, fragment and
// user information are ignored. Anything outside that subset (wildcards outside the path, named
// groups, regular expressions, a query or fragment in the pattern) is refused when compiling, so a
// rule never means less or more than it says.
class UrlPattern {
 public:
  static Result<UrlPattern> compile(std::string_view text);

  bool matches(const Url& address) const;

  const std::string& text() const { return m_text; }
  bool operator==(const UrlPattern& other) const { return m_text == other.m_text; }

 private:
  UrlPattern(std::string text, Url url) : m_text(std::move(text)), m_url(std::move(url)) {}
  std::string m_text;
  Url m_url;  // scheme, host and port compared exactly; its path is the glob
};

}  // namespace veltrane
