#pragma once

#include <webkit2/webkit2.h>

namespace veltrane {

// Which downloads a web view's page may start. The engine names no frame for a download, so the
// web view's policy decisions are watched for what it does tell: whether a response belongs to
// the main frame's document, and whether a navigation came from the user (a click or a key).
// A download is allowed when it is the main frame's document, when its address has the hosted
// document's origin (a same-origin frame, or a blob the document made), or when the user's
// gesture asked for its address; anything else is what a foreign frame started on its own.
void watch_download_requests(WebKitWebView* view);

// Whether `download`, which `view` started, may go on (see above). Consumes what was noted for it.
bool download_allowed(WebKitWebView* view, WebKitDownload* download);

}  // namespace veltrane
