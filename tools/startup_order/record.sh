#!/usr/bin/env bash
# Records which code of app.so a start runs up to its first frame of "/main" and writes the list
# that the app library's link places first (app/startup_order.txt). Run it after changing what a
# start does; a stale list still links, it only places less well.
#
#   tools/startup_order/record.sh [BUILD_DIR]      (default: build; needs valgrind and binutils)
#
# The start runs under callgrind, which names every function it executes. A function in a section
# of its own (inline and template code) is listed by name; any other is listed by the source file
# whose object holds it, since without per-function sections that object's code moves as one.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$root/app/startup_order.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A user who finished onboarding, so that the first screen is "/main" (as the start-up benchmark).
mkdir -p "$work/home/Documents" "$work/runtime"
chmod 700 "$work/runtime"
printf '{"finished_onboarding":"true"}' > "$work/home/Documents/tavrel.gs"
start() {
  env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DOCUMENTS_DIR="$work/home/Documents" \
    XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    QT_QPA_PLATFORM=offscreen TAVREL_REPORT_FIRST_FRAME=1 "$@"
}
start "$build/tavrel" > /dev/null 2>&1  # the first start copies the databases
start valgrind --tool=callgrind --demangle=no --dump-instr=no --compress-strings=no \
  --callgrind-out-file="$work/profile" "$build/tavrel" > "$work/run.log" 2>&1
grep -q "first-frame-ms=" "$work/run.log" || { echo "the start did not reach its first frame" >&2; exit 1; }

# The executed functions of app.so.
awk '/^ob=/{inapp = ($0 ~ /\/app\.so$/)} inapp && /^fn=/{sub(/^fn=/, ""); sub(/'"'"'[0-9]+$/, ""); print}' \
  "$work/profile" | sort -u > "$work/executed"

# Every function symbol of the objects that go into app.so: object, section, name.
find "$build/app/CMakeFiles/app_objects.dir" "$build/platform/CMakeFiles/platform.dir" "$build/engine/CMakeFiles/engine.dir" -name '*.o' | sort |
  while read -r object; do
    objdump -t "$object" | awk -v o="${object#"$build"/}" '$0 ~ / F \.text/ {print o, $(NF-2), $NF}'
  done > "$work/symbols"

# Sources of the objects whose plain code runs; the sections of their own that run.
awk 'NR == FNR {run[$1] = 1; next}
     ($3 in run) && $2 == ".text" {
       o = $1
       sub(/^app\/CMakeFiles\/app_objects\.dir\//, "app/", o)
       sub(/\/CMakeFiles\/[^\/]+\.dir\//, "/", o)
       sub(/\.o$/, "", o)
       if (!(o in seen)) { seen[o] = 1; print "object " o }
     }
     ($3 in run) && $2 == ".text." $3 && !($3 in named) { named[$3] = 1; print "function " $3 }' \
  "$work/executed" "$work/symbols" | sort > "$work/list"

{
  echo "# The code a start runs up to its first frame, which the app library's link places first: a"
  echo "# start then maps a few hundred kilobytes of code instead of most of the library. Written by"
  echo "# tools/startup_order/record.sh; a line that no longer matches anything is ignored."
  cat "$work/list"
} > "$out"
echo "$(grep -c '^object' "$work/list") objects and $(grep -c '^function' "$work/list") functions in ${out#"$root"/}"
