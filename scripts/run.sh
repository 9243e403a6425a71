#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
build="${TAVREL_BUILD_DIR:-$root/build}"
if [ -x "$root/scripts/install-desktop-entry.sh" ]; then
  bash "$root/scripts/install-desktop-entry.sh" "$build/tavrel" || true
fi
exec "$build/tavrel" "$@"
