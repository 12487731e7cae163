#pragma once

#include "support/url.h"

namespace veltrane {

enum class OriginKind { local, remote };

// Where a request comes from. A remote origin refers to the request's page address rather than
// copying it: an origin lives only as long as the decision about that request.
class RequestOrigin {
 public:
  static RequestOrigin local() { return RequestOrigin(OriginKind::local, nullptr); }
  static RequestOrigin remote(const Url& address) { return RequestOrigin(OriginKind::remote, &address); }

  OriginKind kind() const { return m_kind; }
  // The page address of a remote origin; null for a local one.
  const Url* address() const { return m_address; }

 private:
  RequestOrigin(OriginKind kind, const Url* address) : m_kind(kind), m_address(address) {}
  OriginKind m_kind;
  const Url* m_address;
};

}  // namespace veltrane
