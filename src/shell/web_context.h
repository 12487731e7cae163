#pragma once

#include <array>
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/recovery_page.h"

namespace veltrane {

// The web context shared by every web view of the process, created on first use: the
// engine's default persistent store, the "ipc" and "shell" schemes, the automation switch, and the
// web processes' memory limit of the application current at that time.
WebKitWebContext* shared_web_context();

// The schemes that context serves itself.
inline constexpr std::array<std::string_view, 3> kOwnSchemes = {"ipc", "shell", kRecoveryScheme};

// Whether the automation switch allowed remote control of the shared context.
bool automation_allowed();

}  // namespace veltrane
