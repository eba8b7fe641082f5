// Windows: the module's code linked into this test program. A program gets no DllMain call, so the
// module's attach step never runs here; the program's image is the module's, and the module's
// resources are compiled into the program's own.
#include <windows.h>

#include "plugin/globals.h"

namespace chtest {
namespace {

[[maybe_unused]] const bool g_attached = [] {
    g_moduleInstance = g_resourceInstance = GetModuleHandleW(nullptr);
    return true;
}();

}  // namespace
}  // namespace chtest
