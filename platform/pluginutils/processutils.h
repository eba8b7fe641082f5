// Process checks of the plug-in utilities. Implemented by the client; UI thread.
#pragma once

namespace ProcessUtils {
// Whether the JAWS screen reader is running on the desktop.
bool checkIfJawsIsRunning();
}
