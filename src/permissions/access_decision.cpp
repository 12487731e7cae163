/*
 * Settles one page request as dropped, refused, or routed to a plug-in or the application.
 * decide() classifies the page's origin, checks the invoke key, asks the authority for entries
 * under the full command text, and then splits that text for routing. The views in a routed
 * Decision point into the request's command text and the authority's table, so both must outlive
 * it.
 */
#include "permissions/access_decision.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

namespace veltrane {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kShellScheme = "shell";
constexpr std::string_view kShellHost = "localhost";

// Takes time that depends only on the lengths, so a page cannot find the key byte by byte.
bool same_key(std::string_view presented, std::string_view expected) {
  // A length mismatch seeds the result instead of returning early. Missing bytes are read as NUL
  // below, and the seed keeps a short key from passing even where that padding equals the expected
  // byte.
  unsigned difference = presented.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    char byte = i < presented.size() ? presented[i] : '\0';
    difference |= static_cast<unsigned char>(byte ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

// For example, "plugin:window|title|x" gives plug-in "window" and command "title", with the tail
// from the second bar on left out; "plugin:window" gives an empty command name.
std::optional<PluginCommand> parse_plugin_command(std::string_view command_text) {
  if (!command_text.starts_with(kPluginPrefix)) return std::nullopt;
  std::string_view rest = command_text.substr(kPluginPrefix.size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommand{rest, {}};
  std::string_view command = rest.substr(bar + 1);
  return PluginCommand{rest.substr(0, bar), command.substr(0, command.find('|'))};
}

AccessDecision::AccessDecision(std::shared_ptr<const AccessAuthority> authority, Url base,
                               std::string invoke_key, std::vector<std::string> custom_schemes)
    : m_authority(std::move(authority)),
      m_base(std::move(base)),
      m_invoke_key(std::move(invoke_key)),
      m_custom_schemes(std::move(custom_schemes)) {}

RequestOrigin AccessDecision::origin_of(const Url& page_address) const {
  if (page_address.scheme() == kShellScheme && page_address.host() == kShellHost)
    return RequestOrigin::local();
  if (page_address.same_origin(m_base)) return RequestOrigin::local();
  if (std::ranges::find(m_custom_schemes, page_address.scheme()) != m_custom_schemes.end()) {
    return RequestOrigin::local();
  }
  return RequestOrigin::remote(page_address);
}

Decision AccessDecision::decide(const DecisionRequest& request) const {
  RequestOrigin origin = origin_of(request.page_address);
  // Deliberately unanswered: a page that does not know the key gets nothing back.
  if (!admits_key(request.invoke_key)) return Dropped{};
  auto entries = m_authority->resolve(request.command, request.window_label, request.webview_label, origin);
  auto plugin_command = parse_plugin_command(request.command);
  // Without entries, a plug-in command is refused for local and remote pages alike. A plain
  // command such as "greet" is refused for a remote page, but passes for a local one while
  // has_app_permissions is false, as resolve_capability leaves it.
  if (!entries && request.command != kChannelFetchCommand &&
      (plugin_command || m_authority->table().has_app_permissions || origin.kind() == OriginKind::remote)) {
    return Refused{not_allowed(request.command)};
  }
  if (plugin_command) {
    // The empty span stands in only for the channel fetch, since any other plug-in command without
    // entries was refused above.
    return RouteToPlugin{plugin_command->plugin, plugin_command->command,
                         entries.value_or(std::span<const AccessEntry>())};
  }
  return RouteToApp{request.command};
}

bool AccessDecision::admits_key(std::string_view presented) const {
  if (same_key(presented, m_invoke_key)) return true;
  if (auto line = m_mismatches->count(KeyMismatchLog::Clock::now())) std::fputs(line->c_str(), stderr);
  return false;
}

std::string not_allowed(std::string_view full_command) {
  return fmt::format("Command {} not allowed by ACL", full_command);
}

std::string plugin_not_found(std::string_view plugin) {
  return fmt::format("plugin {} not found", plugin);
}

std::string command_not_found(std::string_view command) {
  return fmt::format("Command {} not found", command);
}

}  // namespace veltrane
