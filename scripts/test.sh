#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest offscreen.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
built=$SECONDS
build="${TAVREL_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Many tests wait on timers and the loop more than they compute: on a small machine a few more
# run at once than there are cores.
jobs="$(nproc)"
[ "$jobs" -ge 4 ] || jobs=4
status=0
ctest --output-on-failure --parallel "$jobs" --timeout 600 || status=$?
# Where a run's minutes went, for whoever keeps CI within its limit.
echo "install check and build: $built s; tests: $((SECONDS - built)) s"
exit $status
