#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs
# need. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache python3
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-multimedia-dev
  libsqlite3-dev libtinyxml-dev libjsoncpp-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libcurl4-openssl-dev libssl-dev libexif-dev libpng-dev
  rclone apache2 nginx libnginx-mod-http-dav-ext lighttpd lighttpd-mod-webdav
  php-cli php-sabre-dav
  fonts-wqy-zenhei fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai
  libxcb1-dev
  libsm-dev libice-dev
  dbus-daemon
  xvfb xauth
  openbox xdotool
  qt6-translations-l10n
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  # apache2 and nginx are only run by the tests, on ports of their own: their
  # packages must not start the system services (both would want port 80,
  # and the second one's failure to start would fail its installation).
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
