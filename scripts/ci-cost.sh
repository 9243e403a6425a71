#!/usr/bin/env bash
# Prints what a CI run costs from a fresh clone of the committed HEAD: cold on 2 cores without the
# compiler cache, cold on 8 cores without it, and warm on 2 cores (a second clone in another folder
# with the cache on, as a CI clone on a machine that built before). Each figure is the whole
# `.ci/run` (install check, configure, build, every test) in wall minutes, with the build's CPU
# minutes (user + system) beside it.
#
#   scripts/ci-cost.sh [cold2] [cold8] [warm2]     (all three when none is named)
#
# A cold run takes most of an hour on 2 cores; the machine should be otherwise quiet.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(cold2 cold8 warm2)
work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-ci-cost.XXXXXX")"
trap 'rm -rf "$work"' EXIT
shared="$(cd "$root/.." && pwd)/shared"

clone() {
  git clone -q --no-hardlinks "$root" "$1"
  git -C "$1" checkout -q "$(git -C "$root" rev-parse HEAD)"
  # CI lays shared/ beside the clone; link it when this checkout has one.
  [ -d "$shared" ] && [ ! -e "$(dirname "$1")/shared" ] && ln -s "$shared" "$(dirname "$1")/shared"
  return 0
}

# measure NAME CPUS CACHE: one fresh clone, one timed run; prints a line of figures.
measure() {
  local name=$1 cpus=$2 cache=$3 dir="$work/$1/tavrel"
  mkdir -p "$work/$1"
  clone "$dir"
  local env=(CI=true)
  [ "$cache" = off ] && env+=(CCACHE_DISABLE=1)
  local pin=()
  # TAVREL_CI_COST_CORES2 and TAVREL_CI_COST_CORES8 pick other cores, to run two figures at once.
  [ "$cpus" = 2 ] && pin=(taskset -c "${TAVREL_CI_COST_CORES2:-0,1}")
  [ "$cpus" = 8 ] && [ "$(nproc)" -gt 8 ] && pin=(taskset -c "${TAVREL_CI_COST_CORES8:-0-7}")
  [ "$cache" = on ] && ccache -z >/dev/null 2>&1 || true
  local start end status=0
  start=$(date +%s)
  local TIMEFORMAT='%U %S'
  { time /usr/bin/env "${env[@]}" "${pin[@]}" bash "$dir/.ci/run" >"$work/$1/log" 2>&1 || status=$?; } 2>"$work/$1/cpu"
  end=$(date +%s)
  read -r user sys <"$work/$1/cpu" || { user=0; sys=0; }
  local tests
  tests=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$work/$1/log" | tail -n 1)
  local phases
  phases=$(grep -Eo 'install check and build: [0-9]+ s; tests: [0-9]+ s' "$work/$1/log" | tail -n 1)
  local hits=""
  if [ "$cache" = on ]; then
    hits=$(ccache -s 2>/dev/null | grep -Ei 'hits:|hit rate' | head -n 2 | tr -s ' ' | paste -sd ';' -)
  fi
  awk -v n="$name" -v c="$cpus" -v k="$cache" -v w="$((end - start))" -v u="$user" -v s="$sys" \
    -v x="$status" -v t="${tests:-no test summary}" -v h="$hits" -v p="$phases" 'BEGIN {
      printf "%-6s %d cores, cache %-3s: %5.1f min wall, CPU %5.1f min (user %.1f, sys %.1f), exit %d; %s; %s %s\n",
        n, c, k, w / 60, (u + s) / 60, u / 60, s / 60, x, p, t, h }'
  if [ $status -ne 0 ]; then
    # The work folder goes at exit; a failed run's log is kept where it can be read.
    local kept="${TMPDIR:-/tmp}/tavrel-ci-cost-$name-$(date +%Y%m%d-%H%M%S).log"
    cp "$work/$1/log" "$kept"
    tail -n 30 "$work/$1/log" >&2
    echo "whole log: $kept" >&2
  fi
}

for r in "${runs[@]}"; do
  case "$r" in
    cold2) measure cold2 2 off ;;
    cold8) measure cold8 8 off ;;
    warm2)
      # The first clone fills the cache; the second, in another folder, is the figure.
      # TAVREL_CI_COST_PRIMED=1 skips it when a build of this very commit has just filled the cache.
      [ "${TAVREL_CI_COST_PRIMED:-0}" = 1 ] || [ -d "$work/prime" ] || { mkdir -p "$work/prime"; clone "$work/prime/tavrel"; \
        CI=true bash "$work/prime/tavrel/.ci/run" >"$work/prime/log" 2>&1 || true; }
      measure warm2 2 on ;;
    *) echo "unknown run: $r (cold2, cold8, warm2)" >&2; exit 2 ;;
  esac
done
