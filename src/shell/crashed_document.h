#pragma once

#include <memory>

namespace veltrane {

class Webview;

// A document whose web process ended took with it every page that could name its resource
// ids: the web view's resource table is emptied then. Ordinary navigations and reloads keep it,
// since the table lives with the web view.
void release_resources_of_crashed_documents(const std::shared_ptr<Webview>& webview);

}  // namespace veltrane
