#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

// Takes every download of `context` out of the engine's hands. A download that a foreign frame
// started on its own is refused (see download_gate.h). The others are saved in the user's
// download folder (the home folder when there is none) under the plain form of the suggested
// name, in a file made for them under the first free name, so no file already there is ever
// overwritten; a download that fails or is cancelled removes that file again and nothing else.
// Each shows in the bar of the window whose page started it (download_bar.h).
void handle_downloads(WebKitWebContext* context);

}  // namespace veltrane
