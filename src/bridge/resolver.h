#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bridge/command_reply.h"
#include "support/json.h"
#include "support/result.h"

namespace veltrane {

// Answers one call exactly once, from any thread. Move-only; the transport that made it
// supplies the sink. A resolver dropped without an answer still answers, with a runtime error,
// so no page promise is ever left hanging by a family.
class Resolver {
 public:
  using Sink = std::function<void(CommandReply)>;

  explicit Resolver(Sink sink) : m_sink(std::move(sink)) {}
  Resolver(Resolver&& other) noexcept : m_sink(std::exchange(other.m_sink, nullptr)) {}
  Resolver& operator=(Resolver&& other) noexcept;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver();

  void resolve(const Json& value);
  void resolve_json_text(std::string text);
  void resolve_bytes(Bytes bytes);
  void reject(std::string_view message);
  void reject(const Error& error) { reject(error.message); }

 private:
  void send(CommandReply reply);
  Sink m_sink;
};

// For queues that take copyable work only; the resolver inside still answers exactly once.
inline std::shared_ptr<Resolver> share(Resolver resolver) {
  return std::make_shared<Resolver>(std::move(resolver));
}

}  // namespace veltrane
