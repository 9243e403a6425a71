#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $TAVREL_BUILD_DIR) and runs every test through ctest offscreen. The first fault of a test ends
# it with a report. TAVREL_JOBS bounds the compile and test jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVREL_BUILD_DIR:-$root/build-sanitize}"
jobs="${TAVREL_JOBS:-$(nproc)}"
# Leaks are not checked: Qt keeps process-wide objects to the end on purpose. The build runs its
# own asset tools, so the options hold for the build as well.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1}"
# One report of the toolkit's own headers is suppressed: scripts/ubsan.supp says which and why.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVREL_SANITIZE=address,undefined "$@"
fi
find "$build" -path "*_autogen/timestamp" -delete 2>/dev/null || true
cmake --build "$build" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 1800
