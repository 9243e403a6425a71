#pragma once
// Figures of the running process, for the start-up benchmark.

#include <QtGlobal>

namespace platform {

// Milliseconds since the process was started (by the system's record of its start), or -1.
double msSinceProcessStart();
// Resident memory in KiB, or -1.
qint64 residentKb();

}  // namespace platform

namespace platform {

// With TAVREL_STARTUP_TRACE set, prints one line per call ("startup-step name=… ms=… rss-kb=…")
// for the start-up benchmark's per-step figures; otherwise does nothing.
void startupStep(const char* name);

}  // namespace platform
