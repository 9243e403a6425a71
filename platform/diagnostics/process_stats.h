#pragma once
// Figures of the running process, for the start-up benchmark.

#include <QtGlobal>

namespace platform {

// Milliseconds since the process was started, or -1. A launcher that set TAVREL_LAUNCHED_AT to
// bootClockMs() just before starting it gives the start to the microsecond; otherwise the system's
// record of the start counts, which is rounded to its clock ticks (10 ms here).
double msSinceProcessStart();
// The boot clock (CLOCK_BOOTTIME) in milliseconds, the scale the start is read on; or -1.
double bootClockMs();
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
