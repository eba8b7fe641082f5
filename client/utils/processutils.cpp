/*
 * Keeps one atomic flag that the setter writes and the screen-reader check returns, whatever is
 * running.
 */
#include "client/utils/processutils.h"

#include <atomic>

#include "pluginutils/processutils.h"

namespace {
std::atomic<bool> g_screenReaderRunning{false};
}

void client::setScreenReaderRunning(bool running) { g_screenReaderRunning = running; }

bool ProcessUtils::checkIfJawsIsRunning() { return g_screenReaderRunning; }
