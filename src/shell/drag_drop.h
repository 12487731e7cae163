#pragma once

#include <memory>

namespace veltrane {

class Webview;

// Files dragged from outside onto the web view become the shell's drag events (enter, over, drop,
// leave) with positions in physical pixels. Such drags are taken over from the web engine, so a
// dropped file never opens in the page; drags that start inside the page stay the engine's.
// Main thread; for web views whose definition enables drag and drop.
void watch_file_drops(const std::shared_ptr<Webview>& webview);

}  // namespace veltrane
