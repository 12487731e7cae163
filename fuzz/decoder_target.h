#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/json_text.h"
#include "fuzz_check.h"
#include "support/arguments.h"
#include "support/decode.h"

namespace veltrane::fuzz {

// Runs one argument decoder on the JSON value of the input, both directly and as a command
// argument. Failures must be reader messages, wrapped unchanged in the invalid-args text;
// `check_value` asserts what a decoded value says about its JSON.
template <typename T, typename CheckValue, typename CheckError>
int fuzz_decoder(const std::uint8_t* data, std::size_t size, CheckValue check_value, CheckError check_error) {
  auto json = parse_json_text(text_of(data, size));
  if (!json) return -1;  // not JSON: nothing for the decoder to see

  auto direct = decode<T>(*json);
  Json body = Json::object();
  body["value"] = *json;
  auto argument = Arguments("fuzz", std::move(body)).required<T>("value");
  check(direct.ok() == argument.ok(), "the argument path decodes like the decoder");
  if (!direct) {
    const auto& message = direct.error().message;
    check(is_decode_message(message), "decode failures have a reader form", message);
    check_error(*json, message);
    check(argument.error().message == "invalid args `value` for command `fuzz`: " + message,
          "argument failures wrap the decoder's message", argument.error().message);
    return 0;
  }
  check_value(*json, direct.value());
  return 0;
}

}  // namespace veltrane::fuzz
