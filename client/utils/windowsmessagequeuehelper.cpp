/*
 * Hands work to the client's message loop, one call running it at once when already on the UI
 * thread.
 */
#include "orlimutils/windowsmessagequeuehelper.h"

#include "client/win/messageloop.h"

void WindowsMessageQueueHelper::runOnMainThread(std::function<void()> work) {
    auto& loop = client::MessageLoop::instance();
    if (loop.isUiThread())
        work();
    else
        loop.post(std::move(work));
}

// Queues even on the UI thread, so the work does not run inside this call.
void WindowsMessageQueueHelper::dispatchForExecutionTr1(std::function<void()> work) {
    client::MessageLoop::instance().post(std::move(work));
}
