#pragma once

#include <string>

#include "app/granted_commands.h"

namespace veltrane {

// explorer/commands.js: the granted keys by family, each with the example arguments its
// declaration gives, for the bridge explorer page to offer for editing.
std::string explorer_commands_script(const CommandSources& sources);

}  // namespace veltrane
