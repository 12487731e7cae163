#pragma once

namespace veltrane {

// Tries the session bus once, with the bus's 5-second limit: the first step of its handshake on a
// socket of its own when the address names one Unix socket, else a whole connection in a child
// process. A bus that lets the limit pass is one that takes connections and never answers: then
// the process's session-bus address is changed to a path that refuses at once, so that neither the
// toolkit (which connects without a limit when the first web view is made) nor the web processes
// hang on it. A live bus costs one round trip on a Unix socket; a missing or refusing one fails at
// once as it is.
// Call before any thread exists: changing the environment is safe only while nothing can read it.
void refuse_silent_session_bus();

}  // namespace veltrane
