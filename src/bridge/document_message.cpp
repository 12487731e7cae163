/*
 * Recognises the two messages a document posts about itself and turns down any other text.
 */
#include "bridge/document_message.h"

#include <algorithm>

namespace veltrane {

namespace {

constexpr std::size_t kTokenLength = 32;

bool is_token(std::string_view text) {
  return text.size() == kTokenLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::optional<DocumentMessage> parse_document_message(std::string_view text) {
  struct Prefix {
    std::string_view text;
    DocumentMessage::Kind kind;
  };
  for (const Prefix& prefix : {Prefix{"started:", DocumentMessage::Kind::Started},
                               Prefix{"restored:", DocumentMessage::Kind::Restored}}) {
    if (!text.starts_with(prefix.text)) continue;
    auto token = text.substr(prefix.text.size());
    // The token must fill the whole rest of the text, so even a trailing newline fails it. Neither
    // prefix begins with the other, so trying the next one could not help.
    if (!is_token(token)) return std::nullopt;
    return DocumentMessage{prefix.kind, std::string(token)};
  }
  return std::nullopt;
}

}  // namespace veltrane
