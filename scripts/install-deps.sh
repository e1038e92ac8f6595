#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrune needs to build, run and test;
# with --bench also those the benchmarks in bench/ use.
# On a machine that has them all it asks dpkg once and touches nothing else.
set -euo pipefail

PACKAGES=(
  # build (clang and its runtime for the fuzz targets)
  build-essential cmake ninja-build pkg-config qt6-base-dev clang libclang-rt-14-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libpulse-dev libmp3lame-dev libfftw3-dev libcurl4-openssl-dev libzip-dev
  # TV playback: libmpv in an OpenGL widget (Mesa renders it without a GPU)
  libmpv-dev libqt6opengl6-dev libgl1-mesa-dri libegl-mesa0
  # online services: web pages in the reading room and status panel, QR codes
  qt6-webengine-dev libqrencode-dev
  # global hotkeys: X11 key grabs
  libx11-dev libxcb1-dev
  # run: a font with the Chinese characters of the interface
  fonts-wqy-microhei
  # test: virtual display, the local peers of tests/servers, tools the tests call
  xvfb xauth pulseaudio pulseaudio-utils icecast2 ffmpeg python3 python3-dbusmock dbus curl
  desktop-file-utils appstream libxtst-dev
  # test: the product's servers (HTTPS with a test certificate, FTP with and
  # without TLS, SMTP with STARTTLS) and a QR code reader
  openssl python3-openssl python3-pyftpdlib python3-aiosmtpd zbar-tools
)
BENCH_PACKAGES=(libxcb1-dev xdotool x11-utils trayer mpv)
[ "${1:-}" = --bench ] && PACKAGES+=("${BENCH_PACKAGES[@]}")

# One query for every package; unknown names are simply not reported.
declare -A installed=()
while read -r status name; do
  [[ $status == ?i* ]] && installed[$name]=1
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
# Another apt run (unattended upgrades on a fresh machine) may hold the lock for a while.
apt_get() { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }
# A fresh machine has no package lists yet, an old one may not know a package.
apt_get install -y --no-install-recommends --dry-run "${missing[@]}" >/dev/null 2>&1 || apt_get update
# icecast2 asks about its passwords through debconf; the defaults are fine (tests use their own config).
echo "icecast2 icecast2/icecast-setup boolean false" | "${SUDO[@]}" debconf-set-selections
apt_get install -y --no-install-recommends "${missing[@]}"
