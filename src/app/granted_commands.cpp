/*
 * Joins the granted command keys with the families' tables, so that each key is paired with the
 * declaration that handles it, or with null. Keys are split into family and command name, grouped
 * by family, then matched against that family's table. The results hold plain pointers to the
 * plugins, so the plugin list must outlive them.
 */
#include "app/granted_commands.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "app/compiled_settings.h"
#include "app/shell_assembly.h"
#include "bridge/channel_plugin.h"

namespace veltrane {

namespace {

// "plugin:<family>|<name>" split at the bar; nullopt for any other form.
std::optional<std::pair<std::string, std::string>> split_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  auto bar = key.find('|');
  if (!key.starts_with(prefix) || bar == std::string_view::npos) return std::nullopt;
  // For "plugin:event|listen" the bar is at 12 and the prefix is 7 long, giving "event" and
  // "listen". The prefix holds no bar, so the length cannot go below zero. Later bars stay in the
  // name.
  return std::pair{std::string(key.substr(prefix.size(), bar - prefix.size())),
                   std::string(key.substr(bar + 1))};
}

const Plugin* find_plugin(const std::vector<std::unique_ptr<Plugin>>& plugins, std::string_view name) {
  for (const auto& plugin : plugins)
    if (plugin->name() == name) return plugin.get();
  return nullptr;
}

bool grants_any(const std::set<std::string>& granted_keys, std::string_view family) {
  return std::any_of(granted_keys.begin(), granted_keys.end(), [&](const std::string& key) {
    auto parts = split_key(key);
    return parts && parts->first == family;
  });
}

}  // namespace

std::vector<GrantedFamily> group_granted_commands(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                                  const std::set<std::string>& granted_keys) {
  std::map<std::string, std::set<std::string>> names_by_family;
  // Keys of another form are dropped here and show up in no group.
  for (const auto& key : granted_keys)
    if (auto parts = split_key(key)) names_by_family[parts->first].insert(parts->second);

  std::vector<GrantedFamily> families;
  for (auto& [family, names] : names_by_family) {
    GrantedFamily group{family, find_plugin(plugins, family), {}};
    if (group.plugin) {
      for (const auto& command : group.plugin->commands()) {
        // Erasing both tests for a grant and strikes the name off, so what remains afterwards is
        // granted but unhandled. With grants a, b and x and a table listing b, a, c, the group
        // becomes b, a, then x with a null command.
        if (names.erase(std::string(command.name)) > 0)
          group.commands.push_back({std::string(command.name), &command});
      }
    }
    for (const auto& name : names) group.commands.push_back({name, nullptr});
    families.push_back(std::move(group));
  }
  return families;
}

std::vector<const Plugin*> ungated_families(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                            const std::set<std::string>& granted_keys) {
  std::vector<const Plugin*> ungated;
  for (const auto& plugin : plugins)
    if (!grants_any(granted_keys, plugin->name())) ungated.push_back(plugin.get());
  return ungated;
}

Result<CommandSources> compiled_command_sources() {
  VELTRANE_TRY(context, make_application_context());
  CommandSources sources;
  // Nothing is delivered or sent while the tables are read, so the services reach no page.
  auto events = std::make_shared<EventBus>([](std::string_view) { return std::shared_ptr<ScriptTarget>(); });
  sources.plugins = builtin_plugins(FamilyServices{context, events, ChannelContext{}});
  // The channel family is not among those builtin_plugins makes, so it is added here to appear in
  // the tables.
  sources.plugins.push_back(std::make_unique<ChannelPlugin>(nullptr));
  for (const auto& [key, entries] : context.access_authority->table().allowed)
    sources.granted_keys.insert(key);
  return sources;
}

}  // namespace veltrane
