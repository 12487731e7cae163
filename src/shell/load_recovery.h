#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

class Application;

// Keeps a web view's hosted app showing through failures: a main document that cannot be
// reached (no network, DNS, refused, TLS, time-out, server failure) puts the shell's own page in
// its place and retries on its own (when the network comes back and on a capped back-off);
// a web process that ends reloads the page, and one that keeps ending gives the shell's page too.
// The watch lives as long as the web view.
void watch_load_recovery(Application& app, WebKitWebView* view);

}  // namespace veltrane
