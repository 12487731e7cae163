#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url.h"

namespace veltrane {

// Parses URLs and keeps the last one: a caller that meets the same text call after call (a
// page's Origin header, a document's address) parses it once. One per thread.
class LastParsedUrl {
 public:
  Result<Url> parse(std::string_view text);

 private:
  std::string m_text;
  std::optional<Url> m_url;  // parsed from m_text; a text that fails is not kept
};

}  // namespace veltrane
