#include <optional>
#include <string>

#include "bridge/json_text.h"
#include "bridge/value_script.h"
#include "fuzz_check.h"
#include "script_literal.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";


void check_script(std::string_view json_text) {
  auto script = value_script(json_text);
  auto valid = check_json_text(json_text);
  check(script.ok() == valid.ok(), "a script is rendered exactly for valid JSON");
  if (!script) {
    check(script.error().message == valid.error().message && is_json_reader_message(script.error().message),
          "invalid JSON fails with the reader's message", script.error().message);
    return;
  }
  if (!script->starts_with(kParseOpen)) {
    check(*script == json_text, "the literal form is the JSON text itself");
    check(!valid->has_proto_key, "a __proto__ member never stays in a literal");
    // Too deep to build here means too deep for any command to have produced it.
    if (auto parsed = parse_json_text(*script))
      check(*parsed == Json::parse(json_text), "the literal form reads back as the same value");
    return;
  }
  check(json_text.size() > kValueScriptParseThreshold || valid->has_proto_key,
        "short texts without a __proto__ member stay literal");
  check(script->ends_with(kParseClose), "the parse form closes its call");
  auto inner = std::string_view(*script).substr(kParseOpen.size(),
                                                script->size() - kParseOpen.size() - kParseClose.size());
  auto unescaped = veltrane::testing::unescape_single_quoted(inner);
  check(unescaped.has_value(), "the parse form's literal is well formed");
  check(*unescaped == json_text, "the parse form's literal holds the original text");
}

}  // namespace

// Any text either fails with the reader's message or renders to a script the page reads back
// as the same JSON. Padding past the threshold reaches the JSON.parse form from small inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = text_of(data, size);
  check_script(text);
  std::string padded(text);
  padded.append(kValueScriptParseThreshold, ' ');
  check_script(padded);
  return 0;
}
