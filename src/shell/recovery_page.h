#pragma once

#include <string>
#include <string_view>

#include "shell/application_context.h"

namespace veltrane {

// The shell's own page, shown in place of the hosted app when it cannot be shown. Its documents
// live under a scheme of their own that no other page may display or link to, and the bridge
// scripts are never installed into them, so the page has no command access at all.
inline constexpr std::string_view kRecoveryScheme = "shell-recovery";
inline constexpr std::string_view kRecoveryAddress = "shell-recovery://localhost/";
// For the engine's script lists: every document of the scheme.
inline constexpr std::string_view kRecoveryPattern = "shell-recovery://*/*";

enum class RecoveryReason {
  // An address of the hosted app did not answer, or answered with a server failure.
  Unreachable,
  // A page outside the hosted app's origin did not answer, or answered with a server failure.
  ElsewhereUnreachable,
  // The page's web process ended again and again.
  KeepsStopping,
};

// The page: the product name and icon, one plain sentence, a button that loads `retry` (a link, so
// it works without any script): "Try again", or the way back to the app for a page elsewhere; and
// the address it tried.
std::string recovery_page_html(const ApplicationContext& context, RecoveryReason reason,
                               std::string_view tried, std::string_view retry);

}  // namespace veltrane
