#pragma once

namespace veltrane {

inline constexpr const char* kContextThreadName = "generated shell context creation";
inline constexpr unsigned long kContextThreadStack = 8ul * 1024 * 1024;

// The program's control flow: builder, context worker, build, event loop. Returns the loop's
// exit status; 0 also when an ending signal came before the loop, or when the program already
// runs and was asked to present its window; SingleInstance::kRefusedStatus (1) when another
// instance holds the data but cannot be asked (no session bus, or it does not answer). Every
// start-up failure ends the process with status 101 instead.
int run();

}  // namespace veltrane
