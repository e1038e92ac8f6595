#!/usr/bin/env bash
# check-install.sh CMAKE BUILD_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1 build=$2 scratch=$3
prefix=$scratch/prefix
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# What is installed, and nothing more (no tools, tests, libraries or headers).
expected=(
  bin/kestrune
  bin/codecfetch
  share/applications/kestrune.desktop
  share/metainfo/org.kestrune.Kestrune.metainfo.xml
  share/icons/hicolor/scalable/apps/kestrune.svg
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/kestrune.png")
done
for seed in rd.cds rd.dat greeting.wav services.ini; do
  expected+=("share/kestrune/$seed")
  cmp -s "$build/share/kestrune/$seed" "$prefix/share/kestrune/$seed" || fail "share/kestrune/$seed differs from the build's"
done
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$wanted") <(echo "$actual") || true)"
[ -x "$prefix/bin/kestrune" ] || fail "bin/kestrune is not executable"
[ -x "$prefix/bin/codecfetch" ] || fail "bin/codecfetch is not executable"

desktop-file-validate "$prefix/share/applications/kestrune.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.kestrune.Kestrune.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$prefix/share/metainfo/org.kestrune.Kestrune.metainfo.xml"

# The installed program finds its seed files: a first start fills an empty data folder.
data=$scratch/data
export KESTRUNE_DATA_DIR=$data
"$prefix/bin/kestrune" >"$scratch/kestrune.log" 2>&1 &
pid=$!
seeded=no
for _ in $(seq 1 300); do
  if cmp -s "$prefix/share/kestrune/rd.cds" "$data/rd.cds" && cmp -s "$prefix/share/kestrune/rd.dat" "$data/rd.dat"; then
    seeded=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ $seeded = yes ] || fail "the installed program did not seed $data from its prefix: $(cat "$scratch/kestrune.log")"
echo "installed and seeded from $prefix"
