#pragma once

#include "shell/window_placement.h"
#include "support/result.h"

namespace veltrane {

class Webview;

// The web view's place inside its window's client area, in logical pixels. Main-thread only;
// fails while the view has no place on screen (not yet realized, or its window is gone).
Result<LogicalRect> webview_bounds(Webview& webview);

}  // namespace veltrane
