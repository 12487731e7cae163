#include <fmt/format.h>

#include "bridge/channel_ref.h"
#include "fuzz_check.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

bool is_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// A parsed reference prints back to text that parses to the same id; the two failures are
// told apart by the prefix alone; the argument decoder agrees with the parser.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = text_of(data, size);
  auto id = parse_channel_ref(text);
  bool prefixed = text.starts_with(kChannelRefPrefix);
  if (id) {
    check(prefixed && is_decimal(text.substr(kChannelRefPrefix.size())),
          "only the prefix and a number parse");
    auto printed = fmt::format("{}{}", kChannelRefPrefix, *id);
    auto again = parse_channel_ref(printed);
    check(again && *again == *id, "a parsed id prints back to the same number", printed);
  } else {
    check(id.error().message == (prefixed ? "invalid channel ID" : "invalid channel string"),
          "the failure names what is wrong", id.error().message);
  }

  if (!is_utf8(text)) return 0;  // a page's JSON string is always UTF-8
  auto decoded = decode<ChannelRef>(Json(std::string(text)));
  check(decoded.ok() == id.ok(), "the argument decoder accepts what the parser accepts");
  if (decoded)
    check(decoded->id == *id, "the argument decoder reads the same id");
  else
    check(
        decoded.error().message ==
            fmt::format("invalid channel value `{}`, expected a string in the `__CHANNEL__:ID` format", text),
        "the argument failure quotes the value", decoded.error().message);
  return 0;
}
