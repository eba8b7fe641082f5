// Every export of the client DLL that only loads: a call means the stand-in client is not there.
#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) void chClientUnavailable() {
    std::fputs("orlimclient.dll: this client only loads modules; it has no services\n", stderr);
    std::abort();
}
