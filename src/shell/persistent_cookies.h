#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

// Keeps cookies with an expiry across runs in an SQLite file beside the engine's local storage
// for this program (the engine's default data location); session cookies stay in memory.
void keep_cookies_persistently(WebKitWebContext* context);

}  // namespace veltrane
