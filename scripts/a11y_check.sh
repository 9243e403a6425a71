#!/usr/bin/env bash
# Lists the app's accessibility tree as a screen reader sees it and drives it by its actions
# (scripts/a11y_check.py), in a session bus of its own. Exits 77 (skipped) and says why when the
# bus, the display or the bindings are missing.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$root/build/tavrel}"
for tool in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done
if ! /usr/bin/python3 -c "import pyatspi" >/dev/null 2>&1; then
  echo "skipped: python3-pyatspi is missing"
  exit 77
fi
if [ ! -x "$app" ]; then
  echo "skipped: no app at $app"
  exit 77
fi
exec dbus-run-session -- /usr/bin/python3 "$root/scripts/a11y_check.py" "$app"
