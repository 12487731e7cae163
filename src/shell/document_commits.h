#pragma once

#include <memory>

namespace veltrane {

class Webview;

// Numbers the documents of the web view's top-level frame and tells the shell's hooks about each
// commit. Main thread only.
void watch_document_commits(const std::shared_ptr<Webview>& webview);

}  // namespace veltrane
