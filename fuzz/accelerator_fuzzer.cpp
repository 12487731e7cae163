#include <fmt/format.h>

#include "commands/menu/accelerator.h"
#include "fuzz_check.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

constexpr std::string_view kIssueTracker = "https://github.com/veltrane/veltrane-desktop/issues";

std::string upper_ascii(std::string_view text) {
  std::string result(text);
  for (auto& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// The text with a space on both sides of every '+'.
std::string spaced(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '+')
      result += " + ";
    else
      result += c;
  }
  return result;
}

bool is_known_error(std::string_view text, std::string_view message) {
  if (message == fmt::format("Found empty token while parsing accelerator: {}", text)) return true;
  if (message == fmt::format("Invalid accelerator format: \"{}\", an accelerator should have the modifiers "
                             "first and only one main key, for example: \"Shift + Alt + K\"",
                             text))
    return true;
  constexpr std::string_view head = "Couldn't recognize \"";
  auto tail = fmt::format(
      "\" as a valid key for accelerator, if you feel like it should be, please report "
      "this to {}",
      kIssueTracker);
  if (!message.starts_with(head) || !message.ends_with(tail)) return false;
  // The quoted key is the last part of the text, without its surrounding space.
  auto key = message.substr(head.size(), message.size() - head.size() - tail.size());
  return !key.empty() && text.find(key) != std::string_view::npos && key.find('+') == std::string_view::npos;
}

}  // namespace

// Failures are one of the three texts; a success names a key and survives changes the grammar
// ignores: letter case and white space around the separators.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = text_of(data, size);
  auto accelerator = parse_accelerator(text);
  auto upper = parse_accelerator(upper_ascii(text));
  auto padded = parse_accelerator(spaced(text));
  check(upper.ok() == accelerator.ok() && padded.ok() == accelerator.ok(),
        "letter case and spaces around '+' do not change the outcome");
  if (!accelerator) {
    check(is_known_error(text, accelerator.error().message), "accelerator failures have one of three texts",
          accelerator.error().message);
    return 0;
  }
  check(!accelerator->key.keyval_name.empty() && !accelerator->key.label.empty(),
        "a key has a name and a label");
  check(*upper == *accelerator && *padded == *accelerator, "case and spacing give the same accelerator");
  return 0;
}
