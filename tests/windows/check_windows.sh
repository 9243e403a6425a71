#!/usr/bin/env bash
# The Windows code, compiled here with the cross compiler:
#   typecheck  every Windows-only source against the toolkit's and the system's headers
#   resources  the resource script (manifest, icon and version block)
#   wine       the parts that need no toolkit, built into a small program and run under wine
# Exits 77 (skipped) when a tool is missing, saying which.
set -u
mode=$1 src=$2 bin=$3 tool=$4
shift 4
work="$bin/windows-check/$mode"
rm -rf "$work" && mkdir -p "$work"
if [ -z "$tool" ] || ! command -v "$tool" > /dev/null; then
  echo "skipped: the tool for '$mode' (${tool:-not found}) is not on this machine; scripts/bootstrap.sh installs it"
  exit 77
fi

typecheck() {
  local includes=$1
  # The build machine's own C headers stay out: the cross compiler brings Windows' C library.
  # Only the libraries the sources name are let in, one by one.
  local shim="$work/include"
  mkdir -p "$shim/openssl"
  for entry in sqlite3.h sqlite3ext.h mpv unicode xlsxwriter.h xlsxwriter phonenumbers; do
    [ -e "/usr/include/$entry" ] && ln -s "/usr/include/$entry" "$shim/$entry"
  done
  for f in /usr/include/openssl/* /usr/include/x86_64-linux-gnu/openssl/*; do
    [ -e "$f" ] && ln -sf "$f" "$shim/openssl/"
  done
  local flags=(-std=c++23 -fsyntax-only -DUNICODE -D_UNICODE -I"$src" -I"$bin/generated" -isystem "$shim")
  local dirs d
  IFS=';' read -r -a dirs <<< "$includes"
  declare -A seen=()
  for d in "${dirs[@]}"; do
    [ -z "$d" ] && continue
    [ -n "${seen[$d]:-}" ] && continue
    seen[$d]=1
    case "$d" in
      /usr/include|/usr/include/x86_64-linux-gnu|"$src"|"$bin/generated") ;;
      */mkspecs/linux-g++) flags+=(-isystem "${d%/linux-g++}/win32-g++") ;;
      /usr/*) flags+=(-isystem "$d") ;;
      *) flags+=(-I"$d") ;;
    esac
  done
  # Every source with a Windows branch, and the whole host program.
  local files
  mapfile -t files < <(cd "$src" && { grep -rlE --include='*.cpp' '_WIN32|Q_OS_WIN' app platform plugins engine runner; ls runner/*.cpp; } | sort -u)
  echo "type-checking ${#files[@]} sources for Windows"
  local jobs=0 f
  for f in "${files[@]}"; do
    ( cd "$src" && "$tool" "${flags[@]}" "$f" > "$work/$(echo "$f" | tr / _).log" 2>&1 || echo "$f" >> "$work/failed" ) &
    jobs=$((jobs + 1))
    if [ "$jobs" -ge "$(nproc)" ]; then wait -n; jobs=$((jobs - 1)); fi
  done
  wait
  if [ -s "$work/failed" ]; then
    while read -r f; do echo "== $f"; grep -E "error|note: " "$work/$(echo "$f" | tr / _).log" | head -20; done < "$work/failed"
    echo "$(wc -l < "$work/failed") of ${#files[@]} sources do not compile for Windows"
    return 1
  fi
  echo "all ${#files[@]} compile"
}

resources() {
  "$tool" -I"$src" "$bin/generated/tavrel/tavrel.rc" -O coff -o "$work/tavrel.res" || return 1
  # The version block and the manifest are in the compiled resources.
  local text
  text=$(tr -d '\0' < "$work/tavrel.res")
  for want in "Tavrel | Ostrel" "tavrel.exe" "PerMonitorV2" "asInvoker"; do
    grep -qF "$want" <<< "$text" || { echo "the compiled resources lack \"$want\""; return 1; }
  done
  # The icon group 101, read back from the compiled resources: seven 32-bit images, 16 to 256.
  local script group
  script=$("$tool" -J coff -i "$work/tavrel.res" -O rc) || return 1
  group=$(awk '/^101 14 \/\* RT_GROUP_ICON \*\//,/^END/' <<< "$script")
  [ -n "$group" ] || { echo "the compiled resources lack the icon group 101"; return 1; }
  grep -qF "Has 7 elements" <<< "$group" || { echo "the icon group 101 does not hold seven images: $group"; return 1; }
  local size
  for size in '\020\020' '\030\030' '\040\040' '\060\060' '\100\100' '\200\200' '\000\000'; do
    grep -qF "\"$size\\000\\000\", 1, 32," <<< "$group" || { echo "the icon group 101 lacks the 32-bit image $size: $group"; return 1; }
  done
  echo "resources compile with the manifest, the icon (7 sizes) and the version block"
}

under_wine() {
  local cxx=$1
  command -v "$cxx" > /dev/null || { echo "skipped: no cross compiler"; exit 77; }
  (cd "$src" && "$cxx" -std=c++23 -O1 -I. tests/windows/win_system_check.cpp runner/placement.cpp runner/win_system.cpp \
      app/infrastructure/security/user_data_protection.cpp -static -o "$work/win_system_check.exe" \
      -lole32 -lcrypt32 -ladvapi32 -luser32) || return 1
  # A prefix of its own, kept between runs; no display, no add-on installers.
  env -u DISPLAY WINEPREFIX="$bin/windows-check/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    "$tool" "$work/win_system_check.exe" 2> "$work/wine.err"
  local rc=$?
  [ $rc -ne 0 ] && tail -20 "$work/wine.err"
  return $rc
}

case "$mode" in
  typecheck) typecheck "$@" ;;
  resources) resources ;;
  wine) under_wine "$@" ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
