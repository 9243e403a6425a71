#pragma once
// Figures of the running process, for the start-up benchmark.

#include <QtGlobal>

namespace platform {

// Milliseconds since the process was started (by the system's record of its start), or -1.
double msSinceProcessStart();
// Resident memory in KiB, or -1.
qint64 residentKb();
// CPU milliseconds the calling thread has used, or -1.
double threadCpuMs();
// Threads the process runs now, or -1.
int threadCount();

}  // namespace platform

namespace platform {

// With TAVREL_STARTUP_TRACE set, prints one line per call ("startup-step name=… ms=… rss-kb=… cpu-ms=… threads=…",
// cpu-ms being the calling thread's CPU time)
// for the start-up benchmark's per-step figures; otherwise does nothing.
void startupStep(const char* name);

}  // namespace platform
