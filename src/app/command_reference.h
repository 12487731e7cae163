#pragma once

#include <string>

#include "app/granted_commands.h"

namespace veltrane {

// The command to run when the checked-in reference and explorer list fall behind the tables.
inline constexpr std::string_view kRefreshCommandReference =
    "cmake --build <build dir> --target update-command-reference";

// docs/commands.md: every granted key with its arguments, answer and how it runs, the errors of
// its family, and the keys nothing handles; then the families that are never gated.
std::string command_reference_markdown(const CommandSources& sources);

}  // namespace veltrane
