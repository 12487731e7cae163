#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

// Keeps the pointer's back and forward buttons (GDK buttons 8 and 9) from the engine: each press
// and release becomes a synthetic mousedown or mouseup in the page (buttons 3 and 4), and a
// mouseup that the page does not cancel goes back or forward in its history. Main thread.
void handle_mouse_buttons(WebKitWebView* view);

}  // namespace veltrane
