#!/usr/bin/env bash
# check-deb.sh CPACK BUILD_DIR SCRATCH_DIR
# Builds the Debian package from the install rules, checks its dependencies and
# its menu entry with the icon, unpacks it into an empty root and starts the
# unpacked program there.
set -euo pipefail
cpack=$1 build=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 \
  || fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/pkg/kestrune_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single kestrune_*.deb in $scratch/pkg"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = kestrune ] || fail "package name"

# Dependencies: those of the shared libraries, and the font for the Chinese text;
# each one a package this Debian system knows.
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in fonts-wqy-microhei libqt6widgets6 libqt6dbus6 libpulse0 libavformat59 libmp3lame0 libc6; do
  grep -qE "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
IFS=',' read -ra alternatives <<<"$depends"
for dependency in "${alternatives[@]}"; do
  name=$(sed -E 's/^ *([^ (|]+).*/\1/' <<<"$dependency")
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "dependency $name is not a package of this system"
done

# Unpacked into an empty root: the program, its seed files, the menu entry and its icon.
root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/kestrune usr/share/kestrune/rd.cds usr/share/kestrune/rd.dat usr/share/kestrune/greeting.wav \
            usr/share/applications/kestrune.desktop usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
[ -x "$root/usr/bin/kestrune" ] || fail "usr/bin/kestrune is not executable"
desktop=$root/usr/share/applications/kestrune.desktop
desktop-file-validate "$desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the menu entry starts $exec_name, which the package does not put in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon in the package"
for size in 16 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon $icon in the package"
done

# The unpacked program comes up: it seeds an empty data folder from its own
# share folder and is still running afterwards.
export KESTRUNE_DATA_DIR=$scratch/data
"$root/usr/bin/kestrune" >"$scratch/kestrune.log" 2>&1 &
pid=$!
up=no
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  if cmp -s "$root/usr/share/kestrune/rd.cds" "$KESTRUNE_DATA_DIR/rd.cds"; then
    up=yes
    break
  fi
  sleep 0.1
done
sleep 1
kill -0 "$pid" 2>/dev/null || up=no
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ $up = yes ] || fail "the unpacked program did not come up: $(cat "$scratch/kestrune.log")"
echo "$(basename "$deb") unpacked into $root and started"
