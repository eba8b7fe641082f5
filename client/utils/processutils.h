// Steering of the stand-in client's process checks for tests and the simulator. Any thread.
#pragma once

namespace client {
// What ProcessUtils::checkIfJawsIsRunning answers (false at start).
void setScreenReaderRunning(bool running);
}  // namespace client
