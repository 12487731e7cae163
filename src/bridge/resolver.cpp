/*
 * Funnels each way of answering through send(), which gives up the sink before calling it, so
 * later or nested answers do nothing.
 */
#include "bridge/resolver.h"

namespace veltrane {

Resolver& Resolver::operator=(Resolver&& other) noexcept {
  if (this != &other) {
    // Answers the call held so far before its sink is overwritten.
    if (m_sink) reject("runtime error: the command was replaced before it answered");
    m_sink = std::exchange(other.m_sink, nullptr);
  }
  return *this;
}

Resolver::~Resolver() {
  if (m_sink) reject("runtime error: the command ended without an answer");
}

void Resolver::send(CommandReply reply) {
  if (!m_sink) return;
  auto sink = std::exchange(m_sink, nullptr);
  sink(std::move(reply));
}

void Resolver::resolve(const Json& value) {
  // Invalid UTF-8 becomes U+FFFD here; the default handler would throw.
  send(CommandReply::ok_json(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void Resolver::resolve_json_text(std::string text) { send(CommandReply::ok_json(std::move(text))); }

void Resolver::resolve_bytes(Bytes bytes) { send(CommandReply::ok_bytes(std::move(bytes))); }

void Resolver::reject(std::string_view message) { send(CommandReply::failure(message)); }

}  // namespace veltrane
