#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// What a document of the top-level frame says about itself: its name, a random token only it knows,
// as it goes into the engine's page cache with listeners to keep ("started:<token>"), or that the
// engine restored it from there ("restored:<token>"). The token is 32 lower-case hexadecimal digits.
struct DocumentMessage {
  enum class Kind { Started, Restored };
  Kind kind;
  std::string token;
};

// Nothing for any other text: frames and page code can post on the handler too.
std::optional<DocumentMessage> parse_document_message(std::string_view text);

}  // namespace veltrane
