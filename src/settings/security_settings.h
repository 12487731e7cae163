#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/json.h"

namespace veltrane {

// Directive name to its sources.
using CspDirectives = std::map<std::string, std::vector<std::string>>;

// A content security policy: one policy text, or directives.
using ContentSecurityPolicy = std::variant<std::string, CspDirectives>;

enum class CspModification { Allowed, Disabled };

// Whether the shell may add to the policy of pages it serves: all or nothing, or a list of
// directive names to leave alone.
using CspModificationGuard = std::variant<CspModification, std::vector<std::string>>;

// Allow and deny lists of path patterns.
struct FsScopePatterns {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  std::optional<bool> require_literal_leading_dot;
  bool operator==(const FsScopePatterns&) const = default;
};

// The files a scheme may read: a list of allowed paths, or pattern lists.
using FsScope = std::variant<std::vector<std::filesystem::path>, FsScopePatterns>;

// The scheme through which a page could read local files. Never registered in this build.
struct AssetSchemeSettings {
  bool enabled = false;
  FsScope scope = std::vector<std::filesystem::path>{};
  bool operator==(const AssetSchemeSettings&) const = default;
};

// The bridge talks to the page directly.
struct BrownfieldPattern {
  bool operator==(const BrownfieldPattern&) const = default;
};

// The bridge talks to the page through an isolation frame served from `dir`.
struct IsolationPattern {
  std::filesystem::path dir;
  bool operator==(const IsolationPattern&) const = default;
};

using PagePattern = std::variant<BrownfieldPattern, IsolationPattern>;

// "brownfield" or "isolation", as the bridge reports it to the page.
std::string_view pattern_name(const PagePattern& pattern);

// A capability named by its identifier, or written out inline.
struct CapabilityReference {
  std::string identifier;
  bool operator==(const CapabilityReference&) const = default;
};
struct InlineCapability {
  Json definition;
  bool operator==(const InlineCapability&) const = default;
};
using CapabilityEntry = std::variant<CapabilityReference, InlineCapability>;

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> dev_csp;
  bool freeze_prototype = false;
  CspModificationGuard disable_csp_modification = CspModification::Allowed;
  AssetSchemeSettings asset_scheme;
  PagePattern pattern = BrownfieldPattern{};
  std::vector<CapabilityEntry> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
  bool operator==(const SecuritySettings&) const = default;
};

// Every setting at its least intrusive value: no policy, nothing frozen, no asset scheme.
SecuritySettings security_settings();

}  // namespace veltrane
