#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace veltrane {

// The top-document script that marks its dialogs; the same text for every web view of the process.
const std::string& script_dialogs_script();

// Shows the alert, confirm and prompt dialogs of the web view's top document in a dialog of the
// shell's own, titled with that document's origin; those of its frames, which cannot be told
// apart by origin, are turned down (alert returns at once, confirm false, prompt null), so a frame
// from elsewhere never asks in the app's name. The leave-page confirmation stays the engine's, and
// so do all dialogs of a web view under automation, which the test driver answers.
void handle_script_dialogs(WebKitWebView* view);

}  // namespace veltrane
