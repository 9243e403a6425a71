// The host program's entry point.
#include "runner/host_main.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Qt takes its own arguments from the process command line; the host reads it too.
    return host::RunHost(__argc, __argv);
}
#else
int main(int argc, char** argv) {
    return host::RunHost(argc, argv);
}
#endif
