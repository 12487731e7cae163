/*
 * Builds Url values with GLib's URI parser. Both parse and resolve obtain a GUri and hand it to
 * adopt, which takes it over and copies out the text and the parts. A Url therefore holds plain
 * values, and resolve parses its stored text again to get a base.
 */
#include "support/url.h"

#include <algorithm>

#include <glib.h>

#include "support/glib_ptr.h"

namespace veltrane {

namespace {

// Parts stay percent-encoded, so "%2F" in a path does not turn into a separator.
constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::string lower(const char* text) {
  std::string out = text ? text : "";
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  return out;
}

Error take(GError* error) {
  // The message is copied before g_clear_error frees the error that holds it.
  std::string message = error ? error->message : "invalid URL";
  g_clear_error(&error);
  return fail(message);
}

}  // namespace

Result<Url> Url::adopt(void* handle) {
  const GUriPtr owner(static_cast<GUri*>(handle));
  GUri* uri = owner.get();
  // GUri parses "a:.//b" (dot segments removed) to a host-less path starting "//", which it then
  // cannot write out: g_uri_to_string() returns NULL. No such URL can be written, so it is invalid.
  const char* path = g_uri_get_path(uri);
  if (!g_uri_get_host(uri) && path[0] == '/' && path[1] == '/') return fail("invalid URL");
  Url url;
  url.m_scheme = lower(g_uri_get_scheme(uri));
  url.m_host = lower(g_uri_get_host(uri));
  int port = g_uri_get_port(uri);
  // GLib reports -1 for an absent port. With https, 443 is dropped while 8443 is kept; a scheme
  // without a known default keeps whatever port was given.
  if (port >= 0 && port <= 65535 && default_port(url.m_scheme) != port)
    url.m_port = static_cast<std::uint16_t>(port);
  url.m_path = g_uri_get_path(uri);
  url.m_text = GCharPtr(g_uri_to_string(uri)).get();
  return url;
}

Result<Url> Url::parse(std::string_view text) {
  // GLib expects NUL-terminated text, which a string_view does not guarantee.
  std::string owned(text);
  GError* error = nullptr;
  GUri* uri = g_uri_parse(owned.c_str(), kFlags, &error);
  if (!uri) return take(error);
  return adopt(uri);
}

Result<Url> Url::resolve(std::string_view reference) const {
  std::string owned(reference);
  GError* error = nullptr;
  GUriPtr base(g_uri_parse(m_text.c_str(), kFlags, &error));
  if (!base) return take(error);
  GUri* uri = g_uri_parse_relative(base.get(), owned.c_str(), kFlags, &error);
  if (!uri) return take(error);
  return adopt(uri);
}

}  // namespace veltrane
