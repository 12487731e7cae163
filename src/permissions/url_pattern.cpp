/*
 * Compiles an address pattern and compares page addresses with it. The text checks come before
 * parsing, so refused characters are judged as they were written; matching then asks for the same
 * origin first and a fitting path second.
 */
#include "permissions/url_pattern.h"

#include <fnmatch.h>

#include <fmt/format.h>

namespace veltrane {

namespace {

Error unsupported(std::string_view text, std::string_view why) {
  return fail(fmt::format("URL pattern \"{}\" is not supported: {}", text, why));
}

}  // namespace

Result<UrlPattern> UrlPattern::compile(std::string_view text) {
  std::size_t separator = text.find("://");
  if (separator == std::string_view::npos) return unsupported(text, "it has no scheme and host");
  std::size_t path_start = text.find('/', separator + 3);
  if (path_start == std::string_view::npos) return unsupported(text, "it has no path");
  std::string_view head = text.substr(0, path_start);
  std::string_view path = text.substr(path_start);
  if (head.find_first_of("*?()[]{}+\\@") != std::string_view::npos) {
    return unsupported(text, "scheme, host and port must be written out");
  }
  // Only `*` may be special in the path; with flags 0, fnmatch then reads it as any run of characters, "/"
  // included.
  if (path.find_first_of("?#:()[]{}+\\") != std::string_view::npos) {
    return unsupported(text, "only `*` may stand for text in the path");
  }
  VELTRANE_TRY(url, Url::parse(text));
  if (url.host().empty()) return unsupported(text, "it has no host");
  return UrlPattern(std::string(text), std::move(url));
}

bool UrlPattern::matches(const Url& address) const {
  // fnmatch returns 0 for a match.
  return m_url.same_origin(address) && fnmatch(m_url.path().c_str(), address.path().c_str(), 0) == 0;
}

}  // namespace veltrane
