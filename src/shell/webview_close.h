#pragma once

#include <memory>

namespace veltrane {

class Webview;

// Lets a test driver close the window that it drives (its Close Window and Delete Session ask the
// web view to close): the request takes the window manager's road, so a page's close hold still
// counts. A page's own window.close() is not such a request and closes nothing. Main thread only.
void handle_close_requests(const std::shared_ptr<Webview>& webview);

}  // namespace veltrane
