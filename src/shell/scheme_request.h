#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/json.h"

namespace veltrane {

class Webview;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A response header whose texts last as long as the program.
struct ConstantHeader {
  const char* name;
  const char* value;
};

// One request on a custom scheme, as plain values, with its responder.
// Copies share one request; it is finished exactly once. Responding is safe from any thread.
// A request whose last copy goes unanswered fails as a load (see fail()): a request left pending
// costs memory in both processes, and the engine hands over no more requests once a thousand or
// so are waiting.
class SchemeRequest {
 public:
  struct Impl;
  explicit SchemeRequest(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

  const std::string& method() const;
  const std::string& path() const;
  // The request headers and body, which the handler may move out.
  HeaderList& headers();
  Bytes& body();
  // Label of the web view that made the request; empty when unknown.
  const std::string& webview_label() const;

  void respond(int status, HeaderList headers, Bytes body);
  // For answers whose headers never vary: nothing is copied.
  void respond(int status, std::span<const ConstantHeader> headers, Bytes body);
  // Finishes the request with no response at all: the page's fetch fails as it does for an
  // address that cannot be reached, which tells it nothing about why.
  void fail();

 private:
  std::shared_ptr<Impl> m_impl;
};

}  // namespace veltrane
