#!/usr/bin/env bash
# Runs every test binary of build/ (or $TAVREL_BUILD_DIR) as one process with its tests in a
# shuffled order, once per seed (default: three seeds), so that a test that leans on another's
# leftovers, or leaves some behind, fails. Prints one line per binary and seed; the exit status
# is the number of failed runs. Give seeds as arguments to choose them.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVREL_BUILD_DIR:-$root/build}"
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1 2 3)
export QT_QPA_PLATFORM=offscreen
logs="$(mktemp -d)"
failed=0
for bin in $(find "$build/tests" -maxdepth 1 -type f -name '*_tests' -perm -u+x | sort); do
  name="$(basename "$bin")"
  for seed in "${seeds[@]}"; do
    log="$logs/$name.$seed.log"
    if "$bin" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1; then
      echo "$name seed $seed: $(grep -Eo '\[  PASSED  \] [0-9]+ tests?' "$log" | tail -1)"
    else
      failed=$((failed + 1))
      echo "$name seed $seed: FAILED (log $log)"
      grep -E '^\[  FAILED  \]' "$log" | head -20
    fi
  done
done
exit "$failed"
