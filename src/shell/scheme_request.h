#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/json.h"

namespace veltrane {

class Webview;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request on a custom scheme, as plain values, with its responder.
// Copies share one request; it is finished at most once. Responding is safe from any thread.
// A request whose last copy goes unanswered is left pending on purpose: the page's fetch never
// settles (the answer to a wrong invoke key).
class SchemeRequest {
 public:
  struct Impl;
  explicit SchemeRequest(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

  const std::string& method() const;
  const std::string& uri() const;
  const std::string& path() const;
  const HeaderList& headers() const;
  Bytes& body();
  // Label of the web view that made the request; empty when unknown.
  const std::string& webview_label() const;

  void respond(int status, HeaderList headers, Bytes body);

 private:
  std::shared_ptr<Impl> m_impl;
};

}  // namespace veltrane
