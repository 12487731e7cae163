#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bridge/plugin.h"

namespace veltrane {

// The families' declared command keys that no grant reaches, one line each naming the key and
// the two spellings of the grant it lacks. The bridge's own channel family is never gated.
std::vector<std::string> ungranted_declarations(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                                const std::set<std::string>& granted_keys);

// Where a family's argument declarations contradict themselves, one line each naming the command
// key and the argument: a name declared twice, a required argument without an example, an
// example that is not JSON, or an example of another JSON type than the declared one.
std::vector<std::string> argument_declaration_faults(const Plugin& plugin);

// Both of the above for every family: what the command reference refuses to be written from.
std::vector<std::string> declaration_faults(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                            const std::set<std::string>& granted_keys);

}  // namespace veltrane
