/*
 * Turns a window's content address into the absolute address to load. Page paths resolve against
 * the configured frontend address, or the shell's own scheme when there is none; full addresses
 * pass through unchanged.
 */
#include "settings/content_address.h"

#include <fmt/format.h>

#include "settings/build_settings.h"

namespace veltrane {

Url shell_scheme_base() {
  // A constant address: parsing it cannot fail.
  static const Url base = Url::parse(fmt::format("{}/", kShellSchemeOrigin)).value();
  return base;
}

namespace {

Url content_base(const BuildSettings& build) {
  if (build.frontend) {
    // A folder or a file list has no address, so it falls through to the shell scheme.
    if (const auto* address = std::get_if<Url>(&*build.frontend)) return *address;
  }
  return shell_scheme_base();
}

}  // namespace

Result<Url> resolve_content_address(const ContentAddress& url, const BuildSettings& build) {
  if (const auto* page = std::get_if<PagePath>(&url)) {
    Url base = content_base(build);
    // Skipping the resolve keeps the configured path and query.
    if (page->path == "index.html") return base;
    auto resolved = base.resolve(page->path);
    if (!resolved) return fail(fmt::format("invalid url: {}", resolved.error().message));
    return resolved;
  }
  if (const auto* external = std::get_if<ExternalUrl>(&url)) return external->url;
  return std::get<CustomSchemeUrl>(url).url;
}

}  // namespace veltrane
