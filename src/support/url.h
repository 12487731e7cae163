#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace veltrane {

// An absolute URL, parsed once. Hosts are kept lower case and a port equal to the
// scheme's default is dropped, so origins compare by their parts.
class Url {
 public:
  // An empty URL with no parts; parse() makes real ones.
  Url() = default;
  static Result<Url> parse(std::string_view text);

  // Resolves a relative reference against this URL, as a browser resolves a link.
  Result<Url> resolve(std::string_view reference) const;

  const std::string& scheme() const { return m_scheme; }
  const std::string& host() const { return m_host; }
  std::optional<std::uint16_t> port() const { return m_port; }
  const std::string& path() const { return m_path; }
  const std::string& str() const { return m_text; }

  // Same scheme, host and port.
  bool same_origin(const Url& other) const {
    return m_scheme == other.m_scheme && m_host == other.m_host && m_port == other.m_port;
  }

  bool operator==(const Url& other) const { return m_text == other.m_text; }

 private:
  static Result<Url> adopt(void* guri);  // takes ownership of a GUri
  std::string m_text;
  std::string m_scheme;
  std::string m_host;
  std::optional<std::uint16_t> m_port;
  std::string m_path;
};

}  // namespace veltrane
