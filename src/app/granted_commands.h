#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bridge/plugin.h"
#include "support/result.h"

namespace veltrane {

// One granted command key and what answers it.
struct GrantedCommand {
  std::string name;
  // The family's declaration; null when the family does not handle the command.
  const Command* command = nullptr;
};

// The granted keys of one family name, the handled ones in table order, then the others by name.
struct GrantedFamily {
  std::string name;
  // Null when no family of that name exists.
  const Plugin* plugin = nullptr;
  std::vector<GrantedCommand> commands;
};

// The granted keys ("plugin:<family>|<name>") grouped by family name, in name order, against the
// families' tables.
std::vector<GrantedFamily> group_granted_commands(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                                  const std::set<std::string>& granted_keys);

// Families whose commands are never gated, so no grant lists them.
std::vector<const Plugin*> ungated_families(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                            const std::set<std::string>& granted_keys);

// The families as the shell registers them and the keys the compiled-in grant allows, made
// without starting anything.
struct CommandSources {
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::set<std::string> granted_keys;
};
Result<CommandSources> compiled_command_sources();

}  // namespace veltrane
