#pragma once

#include <memory>

#include "settings/window_definition.h"
#include "support/result.h"
#include "support/url.h"

namespace veltrane {

class Application;
class Window;

// Builds the toolkit window of `definition` with one web view filling it, wires its signals to
// the application's hooks, shows it and starts loading `address`. Main thread.
Result<std::shared_ptr<Window>> build_window(Application& app, const WindowDefinition& definition,
                                             const Url& address);

}  // namespace veltrane
