#pragma once

#include "shell/scheme_request.h"

namespace veltrane {

class Application;
class Dispatcher;

// Answers one request on the "ipc" scheme: the CORS preflight, the method check, parsing, and
// the command's reply as an HTTP response. Main thread.
void handle_scheme_request(SchemeRequest request, Application& app, Dispatcher& dispatcher);

}  // namespace veltrane
