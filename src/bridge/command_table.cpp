/*
 * Carries a handler's result to the resolver, by rejecting with the error or resolving in the form
 * the reply holds.
 */
#include "bridge/command_table.h"

namespace veltrane {

Result<Reply> text_reply(std::string text) {
  return Reply(JsonText{std::move(text)});
}

void answer(Resolver& resolver, Result<Reply> result) {
  if (!result) return resolver.reject(result.error());
  std::visit(
      [&](auto&& reply) {
        using Shape = std::decay_t<decltype(reply)>;
        // Chosen at compile time for each alternative; JSON text is passed on as rendered, without
        // being parsed again.
        if constexpr (std::is_same_v<Shape, Json>)
          resolver.resolve(reply);
        else if constexpr (std::is_same_v<Shape, JsonText>)
          resolver.resolve_json_text(std::move(reply.text));
        else
          resolver.resolve_bytes(std::move(reply));
      },
      std::move(result).value());
}

Error target_gone() {
  return fail("runtime error: failed to receive message from webview");
}

}  // namespace veltrane
