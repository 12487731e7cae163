#pragma once

#include <string>
#include <variant>

#include "support/result.h"
#include "support/url.h"

namespace veltrane {

struct BuildSettings;

// A path inside the application's own content, resolved against the frontend base.
struct PagePath {
  std::string path;
  bool operator==(const PagePath&) const = default;
};

// A full address loaded as it is.
struct ExternalUrl {
  Url url;
  bool operator==(const ExternalUrl&) const = default;
};

// A full address on a scheme the shell serves itself, loaded as it is.
struct CustomSchemeUrl {
  Url url;
  bool operator==(const CustomSchemeUrl&) const = default;
};

// What a window definition's `url` names.
using ContentAddress = std::variant<PagePath, ExternalUrl, CustomSchemeUrl>;

// The origin of the shell's own page scheme, and its root address "shell://localhost/".
inline constexpr std::string_view kShellSchemeOrigin = "shell://localhost";
Url shell_scheme_base();

// The absolute address a web view loads for `url`. "index.html" is the base itself, so the
// hosted page is loaded exactly as configured; any other page path is resolved against it.
Result<Url> resolve_content_address(const ContentAddress& url, const BuildSettings& build);

}  // namespace veltrane
