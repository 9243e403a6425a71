#!/usr/bin/env bash
# Installs, for the current user, a desktop entry for the tavrel executable with the app's icon
# (the sizes the build drew into its data folder) and registers it as the handler of "tavrel"
# links (x-scheme-handler/tavrel).
# Usage: install-desktop-entry.sh /path/to/tavrel
set -euo pipefail

exe="${1:-}"
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "usage: $0 /path/to/tavrel" >&2
  exit 2
fi
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
apps="$data_home/applications"
entry="$apps/tavrel.desktop"
mkdir -p "$apps" "$config_home"

# The icon theme's folders, one per size the build drew.
icon_line=""
for png in "$(dirname "$exe")"/data/assets/app_icon/tavrel-*.png; do
  [ -f "$png" ] || continue
  size="${png##*/tavrel-}"
  size="${size%.png}"
  mkdir -p "$data_home/icons/hicolor/${size}x${size}/apps"
  cp -f "$png" "$data_home/icons/hicolor/${size}x${size}/apps/tavrel.png"
  icon_line="Icon=tavrel"
done

# Exec quoting of the desktop entry format: inside double quotes " ` $ and \ take a backslash, and
# every backslash is doubled again by the string escapes of the file.
quoted="$(printf '%s' "$exe" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')"

tmp="$(mktemp "$apps/.tavrel.desktop.XXXXXX")"
cat > "$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=Tavrel | Ostrel
Comment=Learn the vocabulary of the Quran through its Arabic roots
Exec="$quoted" %u
Terminal=false
Categories=Education;
MimeType=x-scheme-handler/tavrel;
StartupNotify=true
$icon_line
ENTRY
mv -f "$tmp" "$entry"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi

if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default tavrel.desktop x-scheme-handler/tavrel >/dev/null 2>&1 && exit 0
fi

# Without xdg-mime: set the default in mimeapps.list ourselves, keeping every other line.
list="$config_home/mimeapps.list"
touch "$list"
tmp="$(mktemp "$config_home/.mimeapps.list.XXXXXX")"
awk '
  BEGIN { line = "x-scheme-handler/tavrel=tavrel.desktop"; done = 0; in_section = 0 }
  /^\[/ {
    if (in_section && !done) { print line; done = 1 }
    in_section = ($0 == "[Default Applications]")
    print; next
  }
  in_section && /^x-scheme-handler\/tavrel=/ { if (!done) { print line; done = 1 }; next }
  { print }
  END {
    if (!done) {
      if (!in_section) print "[Default Applications]"
      print line
    }
  }
' "$list" > "$tmp"
mv -f "$tmp" "$list"
