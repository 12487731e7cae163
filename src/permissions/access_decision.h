#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "permissions/access_authority.h"
#include "permissions/access_table.h"
#include "permissions/key_mismatch_log.h"
#include "permissions/request_origin.h"
#include "support/url.h"

namespace veltrane {

// The bridge's channel-data fetch: never refused by the gate, whatever the origin.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SHELL_CHANNEL__|fetch";

struct DecisionRequest {
  std::string_view command;  // full command text the page sent
  const Url& page_address;   // Origin header / document address
  std::string_view invoke_key;
  std::string_view window_label;
  std::string_view webview_label;
};

// Invoke key mismatch: the request gets no answer (a scheme request fails as a load).
struct Dropped {};
// Refused by the gate; `text` is the page-facing refusal.
struct Refused {
  std::string text;
};
// A plug-in command that passed. The views point into DecisionRequest::command; the entries into
// the authority's table (empty when the command passed without an entry, like the channel fetch).
struct RouteToPlugin {
  std::string_view plugin;
  std::string_view command;
  std::span<const AccessEntry> entries;
};
// A command text without the "plugin:" prefix that passed.
struct RouteToApp {
  std::string_view command;
};
using Decision = std::variant<Dropped, Refused, RouteToPlugin, RouteToApp>;

// "plugin:<plugin>|<command>" split as the router reads it: the plug-in name runs to the first
// bar (the whole rest without one), the command name from there to the next bar or the end.
struct PluginCommand {
  std::string_view plugin;
  std::string_view command;
};
std::optional<PluginCommand> parse_plugin_command(std::string_view command_text);

// Origin, invoke key, access table and gate for every page request. Holds only values fixed at
// start-up (the custom schemes too are registered before the first window) and the thread-safe
// diagnostic for wrong keys, so it is thread-safe.
class AccessDecision {
 public:
  AccessDecision(std::shared_ptr<const AccessAuthority> authority, Url base, std::string invoke_key,
                 std::vector<std::string> custom_schemes = {});

  Decision decide(const DecisionRequest& request) const;  // thread-safe

  // Whether `presented` is the invoke key, in time that depends only on its length; a wrong key
  // is counted for the rate-limited diagnostic. Transports call it before costly parsing.
  bool admits_key(std::string_view presented) const;  // thread-safe

  // Local: the shell's own scheme and host, the base address's origin, or a registered custom
  // scheme. Otherwise remote, referring to `page_address`.
  RequestOrigin origin_of(const Url& page_address) const;

 private:
  std::shared_ptr<const AccessAuthority> m_authority;
  Url m_base;
  std::string m_invoke_key;
  std::vector<std::string> m_custom_schemes;
  std::shared_ptr<KeyMismatchLog> m_mismatches = std::make_shared<KeyMismatchLog>();
};

// The routing texts, made in one place.
std::string not_allowed(std::string_view full_command);   // "Command {} not allowed by ACL"
std::string plugin_not_found(std::string_view plugin);    // "plugin {} not found"
std::string command_not_found(std::string_view command);  // "Command {} not found"

}  // namespace veltrane
