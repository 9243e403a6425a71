#!/usr/bin/env bash
# Configures and builds into build/ (or $TAVREL_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVREL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Let moc look again at every target: a pull can bring new headers that the incremental
# autogen step would otherwise miss.
find "$build" -path "*_autogen/timestamp" -delete 2>/dev/null || true
cmake --build "$build" --parallel "$(nproc)"
