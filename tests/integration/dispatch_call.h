#pragma once

#include <memory>
#include <string>
#include <utility>

#include "bridge/bridge.h"
#include "bridge/command_call.h"
#include "settings/content_address.h"
#include "shell/application.h"
#include "shell/webview.h"

namespace veltrane::testing {

// Sends `key` with `args` from `webview` down the application's dispatcher, as a page of the
// shell's own scheme would (access check included), and hands the one reply to `sink`.
inline void dispatch_call(Application& app, const std::shared_ptr<Webview>& webview, std::string key,
                          Json args, Resolver::Sink sink) {
  CommandCall call;
  call.command = std::move(key);
  call.origin = shell_scheme_base();
  call.body = std::move(args);
  call.invoke_key = app.invoke_key();
  dynamic_cast<Bridge&>(app.hooks()).dispatcher().dispatch(std::move(call), webview, std::move(sink));
}

}  // namespace veltrane::testing
