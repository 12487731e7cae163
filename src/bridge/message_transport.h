#pragma once

#include <memory>
#include <string>

#include "bridge/page_channel.h"

namespace veltrane {

class Dispatcher;
class Webview;

// Handles one text posted on a web view's "ipc" script-message channel and answers it with
// evaluated scripts, using channels for structured and binary results. Main thread.
void handle_script_message(const std::shared_ptr<Webview>& webview, std::string_view text, Dispatcher& dispatcher,
                           const ChannelContext& channels);

}  // namespace veltrane
