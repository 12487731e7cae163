#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace veltrane {

class Application;

// Keeps a web view's hosted app showing through failures: a main document that cannot be
// reached (no network, DNS, refused, TLS, time-out, server failure) puts the shell's own page in
// its place and retries on its own (when the network comes back and on a capped back-off);
// a web process that ends reloads the page, and one that keeps ending gives the shell's page too.
// The watch lives as long as the web view.
void watch_load_recovery(Application& app, WebKitWebView* view);

// The hosted app's address in a watched web view: the shell's page leads back there, and a page
// outside its origin that fails is not shown as the app's failure.
void set_app_address(WebKitWebView* view, const std::string& address);

}  // namespace veltrane
