#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the terminal needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6sql6-odbc qt6-serialport-dev libqt6opengl6-dev
  qt6-tools-dev qt6-tools-dev-tools libgl-dev qt6-translations-l10n
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  libsodium-dev libcups2-dev libxcb1-dev libxcb-xkb-dev
  poppler-utils fonts-noto-cjk fonts-wqy-microhei fonts-liberation2 fonts-dejavu-core
  sqlfluff socat xvfb xauth x11-utils x11-xserver-utils xdotool openbox cups-daemon cups-client cups-filters dbus-daemon at-spi2-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
