// The host program's entry point.
#include "platform/memory/allocator.h"
#include "runner/host_main.h"

#if defined(_WIN32)
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The arguments come from the process command line (Qt reads it the same way).
    static char program[] = "tavrel";
    static char* argv[] = {program, nullptr};
    return host::RunHost(1, argv);
}
#else
int main(int argc, char** argv) {
    platform::keepLargeBlocksOutOfTheHeap();
    return host::RunHost(argc, argv);
}
#endif
