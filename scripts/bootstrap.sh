#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the app need.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev qt6-positioning-dev
  qt6-networkauth-dev qcoro-qt6-dev
  libfreetype-dev libsqlite3-dev libicu-dev libxlsxwriter-dev zlib1g-dev libphonenumber-dev libssl-dev
  libmpv-dev libmpv2
  libmp3lame0
  woff2
  fonts-noto-color-emoji fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  dbus-daemon
  at-spi2-core python3-pyatspi
  mingw-w64 wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
