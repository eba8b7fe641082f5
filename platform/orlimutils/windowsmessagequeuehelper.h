// Hands work to the client's user-interface thread. Implemented by the client; any thread.
#pragma once

#include <functional>

namespace WindowsMessageQueueHelper {

// Runs `work` on the UI thread: at once when called there, else queued.
void runOnMainThread(std::function<void()> work);
// Always queues `work` to run later on the UI thread, after the caller has returned.
void dispatchForExecutionTr1(std::function<void()> work);

}  // namespace WindowsMessageQueueHelper
