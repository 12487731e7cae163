#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

// Answers a test driver's automation sessions on `context`: each session is told the application's
// name and version, and its request for a browsing context gets the main web view. Only for a
// context that allows automation. Main thread.
void serve_automation(WebKitWebContext* context);

}  // namespace veltrane
