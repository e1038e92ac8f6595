#!/usr/bin/env bash
# Installs every Debian 12 package Kestrune needs to build, run and test.
# Idempotent: a second run installs nothing and does not touch the network.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-multimedia-dev qt6-tools-dev
  qt6-l10n-tools qt6-svg-dev libqt6opengl6-dev libgl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libpulse-dev libmpv-dev libmp3lame-dev libfftw3-dev libqrencode-dev
  libcurl4-openssl-dev libzip-dev libsimpleini-dev libicu-dev
  libxcb1-dev xvfb xauth xdotool x11-utils fonts-wqy-microhei trayer imagemagick
  pulseaudio pulseaudio-utils icecast2 ffmpeg sox libsox-fmt-mp3
  python3 python3-pyftpdlib python3-aiosmtpd python3-dbusmock dbus dbus-x11
  curl procps psmisc
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
# Another apt run (unattended upgrades on a fresh machine) may hold the lock for a while.
for _ in $(seq 1 180); do
  $SUDO fuser /var/lib/dpkg/lock-frontend >/dev/null 2>&1 || break
  sleep 5
done
if [ ! -d /var/lib/apt/lists ] || [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] \
   || ! $SUDO apt-get install -y --no-install-recommends --dry-run "${missing[@]}" >/dev/null 2>&1; then
  $SUDO apt-get update
fi
# icecast2 asks about its passwords through debconf; the defaults are fine (tests use their own config).
echo "icecast2 icecast2/icecast-setup boolean false" | $SUDO debconf-set-selections
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
