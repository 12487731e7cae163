#pragma once

#include <optional>
#include <utility>

#include "permissions/request_origin.h"
#include "permissions/url_pattern.h"

namespace veltrane {

// The origin side of an access entry: local pages only, or remote pages whose address the
// pattern accepts.
class OriginRule {
 public:
  static OriginRule local() { return OriginRule(std::nullopt); }
  static OriginRule remote(UrlPattern pattern) { return OriginRule(std::move(pattern)); }

  OriginKind kind() const { return m_pattern ? OriginKind::remote : OriginKind::local; }
  const std::optional<UrlPattern>& pattern() const { return m_pattern; }

  bool matches(const RequestOrigin& origin) const {
    if (origin.kind() != kind()) return false;
    return kind() == OriginKind::local || m_pattern->matches(*origin.address());
  }

  bool operator==(const OriginRule& other) const = default;

 private:
  explicit OriginRule(std::optional<UrlPattern> pattern) : m_pattern(std::move(pattern)) {}
  std::optional<UrlPattern> m_pattern;
};

}  // namespace veltrane
