/*
 * Serves a repeated text from a one-entry cache, which a failed parse leaves unchanged.
 */
#include "support/last_parsed_url.h"

namespace veltrane {

Result<Url> LastParsedUrl::parse(std::string_view text) {
  if (m_url && text == m_text) return *m_url;
  auto url = Url::parse(text);
  if (url) {
    m_text = text;
    m_url = *url;
  }
  return url;
}

}  // namespace veltrane
