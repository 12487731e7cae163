/*
 * Turns a request path into an asset key, tries that key and its fallbacks against the asset set,
 * and builds the answer from the first hit. The content type comes from the name that matched, not
 * the one requested, so a fallback to index.html is served as text/html. Success and failure
 * answers both carry the window's origin in their headers.
 */
#include "settings/shell_scheme.h"

#include <array>

#include <fmt/format.h>
#include <glib.h>

#include "support/percent_decode.h"

namespace veltrane {

namespace {

std::string asset_key(std::string_view request_path) {
  // One trailing slash goes before decoding: "/docs/" becomes "docs", while "/" becomes empty and
  // selects index.html.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(request_path);
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::string_view mime_type(std::string_view key) {
  struct Entry {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Entry, 12> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  // The comparison is case-sensitive, so "LOGO.PNG" gets the octet-stream default.
  for (const Entry& entry : kTypes) {
    if (key.ends_with(entry.extension)) return entry.type;
  }
  return "application/octet-stream";
}

SchemeAnswer found(const std::string& key, std::span<const std::uint8_t> bytes,
                   std::string_view window_origin) {
  return SchemeAnswer{
      .status = 200,
      .content_type = std::string(mime_type(key)),
      .headers = {{"Access-Control-Allow-Origin", std::string(window_origin)}},
      .body = Bytes(bytes.begin(), bytes.end()),
  };
}

}  // namespace

SchemeAnswer answer_shell_scheme(std::string_view request_path, const AssetSet& assets,
                                 std::string_view window_origin) {
  const std::string key = asset_key(request_path);
  // For "/about" the order is about, about.html, about/index.html, index.html. The last entry
  // catches unknown paths, so the 500 answer is reached only when index.html is missing too.
  const std::array<std::string, 4> tried{key, key + ".html", key + "/index.html", "index.html"};
  for (std::size_t i = 0; i < tried.size(); ++i) {
    if (auto bytes = assets.lookup(tried[i])) return found(tried[i], *bytes, window_origin);
    if (i + 1 < tried.size())
      g_debug("%s", fmt::format("Asset `{}` not found; fallback to {}", key, tried[i + 1]).c_str());
  }
  const std::string message = fmt::format("asset not found: {}", key);
  return SchemeAnswer{
      .status = 500,
      .content_type = "text/plain",
      .headers = {{"Access-Control-Allow-Origin", std::string(window_origin)}},
      .body = Bytes(message.begin(), message.end()),
  };
}

}  // namespace veltrane
